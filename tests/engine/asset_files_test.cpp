// Where the packaged assets are found, the asset index that stands in for folder listings, and
// reading files through the platform's file service.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/desktop.h"
#include <nlohmann/json.hpp>

#include "engine/loader.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "support/temp_dir.h"

using namespace jl;
namespace fs = std::filesystem;

namespace {

// Points the assets at a scratch folder for one test; the packaged folder comes back after.
class ScratchAssets : public ::testing::Test {
protected:
    void SetUp() override { Assets::SetRoot(dir.path()); }
    void TearDown() override {
        Assets::SetRoot("");
        Assets::Clear();
    }
    test::TempDir dir;
};

TEST(PackagedAssets, AreTheFolderBesideTheProgramWithItsIndex) {
    Assets::SetRoot("");
    const std::string base = Desktop().BaseFolder();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(Assets::Root(), base + "assets");
    EXPECT_TRUE(fs::is_regular_file(Assets::FilePath("index.txt")));
    EXPECT_TRUE(Assets::Exists("scenes/Drive.json"));
    EXPECT_TRUE(Assets::Exists("fonts/DejaVuSans.ttf"));
    EXPECT_TRUE(Assets::Exists("fonts/LICENSE.txt"));
}

// The build's index lists exactly the files of the folder, less the generators.
TEST(PackagedAssets, TheIndexListsEveryFileOfTheFolder) {
    Assets::SetRoot("");
    std::set<std::string> onDisk;
    const fs::path root = Assets::Root();
    const auto follow = fs::directory_options::follow_directory_symlink;
    for (auto it = fs::recursive_directory_iterator(root, follow);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(root).generic_string();
        if (!it->is_regular_file() || rel == "index.txt" || rel.ends_with(".py") ||
            rel.find("__pycache__") != std::string::npos || rel.find("/.") != std::string::npos ||
            rel.starts_with("."))
            continue;
        onDisk.insert(rel);
        EXPECT_TRUE(Assets::Exists(rel)) << rel << " is not in the index";
    }
    EXPECT_GT(onDisk.size(), 100u);
    for (const char* generator : {"vehicles/make_vehicles.py", "hud/icons.py"})
        EXPECT_FALSE(Assets::Exists(generator)) << generator;
    const std::vector<std::string> fonts = Assets::List("fonts");
    EXPECT_EQ(fonts, (std::vector<std::string>{"DejaVuSans-Bold.ttf", "DejaVuSans.ttf",
                                                 "LICENSE.txt"}));
}

TEST_F(ScratchAssets, AFolderWithAnIndexHoldsOnlyTheFilesItLists) {
    dir.Write("index.txt", "scenes/A.json\nscenes/B.json\r\n../outside\n\nscenes/sub/C.json\n");
    dir.Write("scenes/A.json", R"({"objects": []})");
    dir.Write("scenes/Unlisted.json", R"({"objects": []})");
    Assets::SetRoot(dir.path());
    EXPECT_TRUE(Assets::Exists("scenes/A.json"));
    EXPECT_TRUE(Assets::Exists("scenes/B.json"));  // listed: its absence shows when it is read
    EXPECT_FALSE(Assets::Exists("scenes/Unlisted.json"));
    EXPECT_FALSE(Assets::Exists("../outside"));
    EXPECT_EQ(Assets::List("scenes"), (std::vector<std::string>{"A.json", "B.json"}));

    std::string why;
    EXPECT_EQ(Assets::Read("scenes/A.json", Assets::kMaxFileBytes, &why), R"({"objects": []})");
    EXPECT_FALSE(Assets::Read("scenes/Unlisted.json", Assets::kMaxFileBytes, &why));
    EXPECT_EQ(why, "is missing");
    EXPECT_FALSE(Assets::Read("scenes/B.json", Assets::kMaxFileBytes, &why));
    EXPECT_EQ(why, "is missing");
}

TEST_F(ScratchAssets, AFolderWithoutAnIndexIsAskedFileByFile) {
    dir.Write("scenes/A.json", "{}");
    fs::create_directories(dir.path() + "/scenes/Folder.json");
    EXPECT_TRUE(Assets::Exists("scenes/A.json"));
    EXPECT_FALSE(Assets::Exists("scenes/Folder.json"));  // a folder is not a file
    EXPECT_FALSE(Assets::Exists("scenes/None.json"));
    EXPECT_EQ(Assets::List("scenes"), std::vector<std::string>{"A.json"});
    EXPECT_EQ(Assets::Read("scenes/A.json"), "{}");
}

TEST_F(ScratchAssets, AFileLargerThanTheLimitIsRefusedAndNamed) {
    dir.Write("big.txt", std::string(1000, 'x'));
    std::string why;
    EXPECT_FALSE(Assets::Read("big.txt", 999, &why));
    EXPECT_EQ(why, "is too large (1000 bytes; at most 999)");
    EXPECT_EQ(Assets::Read("big.txt", 1000)->size(), 1000u);
}

// A scene read through the index and the file service builds as before; one that the index
// does not list is missing, named once.
TEST_F(ScratchAssets, ScenesLoadThroughTheIndex) {
    dir.Write("index.txt", "scenes/A.json\n");
    dir.Write("scenes/A.json", R"({"objects": [{"name": "Only"}]})");
    dir.Write("scenes/B.json", R"({"objects": []})");
    Assets::SetRoot(dir.path());
    nlohmann::json doc;
    EXPECT_TRUE(ReadJsonFile("scenes/A.json", doc));
    EXPECT_EQ(doc["objects"][0]["name"], "Only");
    LogCapture cap;
    EXPECT_FALSE(ReadJsonFile("scenes/B.json", doc));
    EXPECT_EQ(cap.Count("scenes/B.json: missing file"), 1);
}

}  // namespace
