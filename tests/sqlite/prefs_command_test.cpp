/*
 * Runs RunPrefsCommand in process, with argument lists and string streams in place of a real
 * command line, and checks its exit code, its output and what ends up in the store file. The
 * fixture points JALAN_PREFS at m_path, so the command and the test's own Prefs calls meet through
 * that file. Tests that use Prefs directly close the store again before the next command runs. The
 * codes expected are 0 for success, 1 for an absent key or a store that can't be opened, and 2 for
 * bad usage or a value that doesn't fit its type.
 */
#include "app/prefs_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/log.h"
#include "platform/prefs.h"
#include "sqlite/prefs_test_util.h"

namespace jl::testing {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
};

class PrefsCommandTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        m_env.emplace("JALAN_PREFS", m_path);
    }
    void TearDown() override {
        // The variable's scope ends before the base class cleans up, in the reverse order of
        // SetUp.
        m_env.reset();
        PrefsFolderTest::TearDown();
    }

    // The two streams are captured apart, so a test can require that a failing command leaves its
    // normal output empty.
    static Result Run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = RunPrefsCommand(args, out, err);
        return {code, out.str(), err.str()};
    }

    // The store as the game would see it next time.
    std::vector<PrefEntry> Stored() {
        // Opening and closing around the listing makes the entries come from the file rather than
        // from memory, and leaves no store open for the next Run.
        Prefs::Open(m_path);
        std::vector<PrefEntry> entries = Prefs::List();
        Prefs::Close();
        return entries;
    }

    // Optional, because the variable is set only once SetUp runs and must end at a chosen point in
    // TearDown, not when the fixture is destroyed.
    std::optional<ScopedEnv> m_env;
};

// One "set K ..." call: the words after the key, the typed value the store must then hold, and the
// text that list and get must print for it.
struct SetCase {
    std::vector<std::string> valueAndFlag;
    PrefValue stored;
    const char* printed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in SetCase's namespace. A
// failed case then shows its command, such as set K '42' '--string'.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << "set K";
    for (const std::string& a : c.valueAndFlag) *os << " '" << a << "'";
}

class PrefsCommandSetTest : public PrefsCommandTest,
                            public ::testing::WithParamInterface<SetCase> {};

// The stored type and value, and how list and get print them.
TEST_P(PrefsCommandSetTest, StoresTheTypedValue) {
    const SetCase& c = GetParam();
    std::vector<std::string> args = {"set", "K"};
    args.insert(args.end(), c.valueAndFlag.begin(), c.valueAndFlag.end());
    const Result set = Run(args);
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "");

    const std::vector<PrefEntry> stored = Stored();
    // Fatal, since the next check reads the first entry.
    ASSERT_EQ(stored.size(), 1u);
    // Variants compare their alternative before their value, so 42 stored as a float would not
    // equal the int 42. But -0.0f equals 0.0f here, so the sign in the "-0" case is checked only
    // by the printed text below.
    EXPECT_EQ(stored[0].value, c.stored);

    const char* type = c.stored.index() == 0 ? "int" : c.stored.index() == 1 ? "float" : "string";
    EXPECT_EQ(Run({"list"}).out, std::string("K\t") + type + "\t" + c.printed + "\n");
    const Result get = Run({"get", "K"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, std::string(c.printed) + "\n");
}

// Without a flag, the text decides the type. A whole number within int's range becomes an int, a
// leading plus included; 2147483648 is one too large and stays a string. A number with a point or
// an exponent becomes a float only if the whole text is one, so 1.2.3 and 12abc stay strings, as
// does inf. Whole floats print with a trailing .0, which keeps them apart from ints: 2e3 comes
// back as 2000.0.
INSTANTIATE_TEST_SUITE_P(
    Inference, PrefsCommandSetTest,
    ::testing::Values(SetCase{{"42"}, 42, "42"},
                      SetCase{{"-2147483648"}, std::numeric_limits<int>::min(), "-2147483648"},
                      SetCase{{"2147483647"}, std::numeric_limits<int>::max(), "2147483647"},
                      SetCase{{"2147483648"}, std::string("2147483648"), "2147483648"},
                      SetCase{{"+7"}, 7, "7"}, SetCase{{"1.5"}, 1.5f, "1.5"},
                      SetCase{{"-0.25"}, -0.25f, "-0.25"}, SetCase{{"0.1"}, 0.1f, "0.1"},
                      SetCase{{"2e3"}, 2000.0f, "2000.0"}, SetCase{{"1."}, 1.0f, "1.0"},
                      SetCase{{"Tombol"}, std::string("Tombol"), "Tombol"},
                      SetCase{{"1.2.3"}, std::string("1.2.3"), "1.2.3"},
                      SetCase{{"12abc"}, std::string("12abc"), "12abc"},
                      SetCase{{"inf"}, std::string("inf"), "inf"}, SetCase{{""}, std::string(), ""},
                      SetCase{{"/sdcard/Music"}, std::string("/sdcard/Music"), "/sdcard/Music"}));

INSTANTIATE_TEST_SUITE_P(Forced, PrefsCommandSetTest,
                         ::testing::Values(SetCase{{"42", "--string"}, std::string("42"), "42"},
                                           SetCase{{"1.5", "--string"}, std::string("1.5"), "1.5"},
                                           SetCase{{"42", "--float"}, 42.0f, "42.0"},
                                           SetCase{{"-3", "--int"}, -3, "-3"},
                                           SetCase{{"-0", "--float"}, -0.0f, "-0.0"},
                                           SetCase{{"hello world", "--string"},
                                                   std::string("hello world"),
                                                   "hello world"}));

TEST_F(PrefsCommandTest, ListPrintsEveryKeySortedWithTypeAndValue) {
    Prefs::Open(m_path);
    Prefs::SetInt("Currency", 10000);
    Prefs::SetString("Setir", "Tilt");
    Prefs::SetFloat("CamberFL0", -1.25f);
    Prefs::SetInt("Car0", 3);
    // Closing writes the four values to the file, where the command looks for them. They were set
    // out of order, so the expected output also shows the sorting.
    Prefs::Close();

    const Result list = Run({"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out,
              "CamberFL0\tfloat\t-1.25\n"
              "Car0\tint\t3\n"
              "Currency\tint\t10000\n"
              "Setir\tstring\tTilt\n");
    EXPECT_EQ(list.err, "");
}

TEST_F(PrefsCommandTest, SetReplacesTheTypeOfAnExistingKey) {
    ASSERT_EQ(Run({"set", "Note", "3"}).code, 0);
    ASSERT_EQ(Run({"set", "Note", "Track3"}).code, 0);
    const std::vector<PrefEntry> stored = Stored();
    // A single entry means that the second set replaced the first value instead of adding another
    // of a different type beside it.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value, PrefValue(std::string("Track3")));
}

// A key the game uses keeps the type the game reads it with: a camber of 1 is the float 1, so
// the game does not read the key as absent.
TEST_F(PrefsCommandTest, SetGivesAKeyTheGameUsesItsOwnType) {
    // The text alone would make 61 an int both times, yet one of the two similar BestTime keys
    // stores it as a float and the other as a string. Other rows cover keys with a number in
    // front, behind or both.
    const struct {
        const char* key;
        const char* value;
        PrefValue stored;
    } cases[] = {
        {"CamberFL3", "1", 1.0f},       {"AirSus0", "-2", -2.0f},
        {"Track", "3", std::string("3")}, {"Setir", "1.5", std::string("1.5")},
        {"Car12", "3", 3},              {"2RimsID", "4", 4},
        {"0SideSkirt2", "3", 3},        {"BestTimeFloatTrack1", "61", 61.0f},
        {"BestTimeTrack1", "61", std::string("61")},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run({"set", c.key, c.value}).code, 0) << c.key;
        ASSERT_EQ(Run({"get", c.key}).code, 0) << c.key;
    }
    std::vector<PrefEntry> stored = Stored();
    for (const auto& c : cases) {
        // Searched by key, because the listing is sorted and doesn't follow the order of the
        // cases.
        const auto it = std::find_if(stored.begin(), stored.end(),
                                     [&](const PrefEntry& e) { return e.key == c.key; });
        ASSERT_NE(it, stored.end()) << c.key;
        EXPECT_EQ(it->value, c.stored) << c.key;
    }
    // Without a flag, a value that doesn't fit the key's own type is refused with code 2, not
    // stored as a string instead.
    const Result wrong = Run({"set", "Currency", "lots"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_NE(wrong.err.find("not a int: lots"), std::string::npos) << wrong.err;
    EXPECT_EQ(Run({"set", "Currency", "lots", "--string"}).code, 0) << "a flag still decides";
}

TEST_F(PrefsCommandTest, KeysListsTheGamesKeysWithoutOpeningTheStore) {
    const Result keys = Run({"keys"});
    EXPECT_EQ(keys.code, 0);
    // Columns are separated by tabs: name, type, default, then further text. A string default is
    // printed in quotes so that an empty one is visible. Keys that come in families appear once,
    // as a pattern with parts such as <car>.
    EXPECT_NE(keys.out.find("Setir\tstring\t\"\"\t"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("CamberFL<car>\tfloat\t0\t"), std::string::npos);
    EXPECT_NE(keys.out.find("<car><kind><n>\tint\t0\t"), std::string::npos);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(PrefsCommandTest, GetAndDeleteOfAnAbsentKeyFail) {
    ASSERT_EQ(Run({"set", "Currency", "5"}).code, 0);
    for (const char* command : {"get", "delete"}) {
        const Result r = Run({command, "currency"});  // keys are case-sensitive
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("currency"), std::string::npos) << r.err;
    }
    // The failed delete must not have removed Currency, which differs only in its capital.
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(PrefsCommandTest, DeleteAndClearPersist) {
    ASSERT_EQ(Run({"set", "A", "1"}).code, 0);
    ASSERT_EQ(Run({"set", "B", "2"}).code, 0);
    ASSERT_EQ(Run({"set", "C", "3"}).code, 0);

    EXPECT_EQ(Run({"delete", "B"}).code, 0);
    EXPECT_EQ(Run({"list"}).out, "A\tint\t1\nC\tint\t3\n");
    EXPECT_EQ(Run({"get", "B"}).code, 1);

    EXPECT_EQ(Run({"clear"}).code, 0);
    // Stored reopens the file, so the clear must have reached it and not just memory.
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Run({"list"}).out, "");
}

// Usage errors print the usage and leave the store alone; it isn't even created.
TEST_F(PrefsCommandTest, UsageErrors) {
    // The cases cover too few or too many words, an unknown command or flag, and values the flag's
    // type can't hold: 3000000000 exceeds int's maximum of 2147483647, and 1.5 isn't whole.
    // Command names are case-sensitive, so "Set" is unknown.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"list", "extra"},
        {"clear", "all"},
        {"get"},
        {"get", "a", "b"},
        {"delete"},
        {"set", "k"},
        {"set", "k", "v", "--string", "more"},
        {"set", "k", "v", "--bool"},
        {"set", "k", "abc", "--int"},
        {"set", "k", "1.5", "--int"},
        {"set", "k", "3000000000", "--int"},
        {"set", "k", "x", "--float"},
        {"Set", "k", "1"},
    };
    for (const auto& args : cases) {
        // Spells out the arguments for the trace, since the checks in the loop are the same for
        // every case.
        std::string shown;
        for (const std::string& a : args) shown += " '" + a + "'";
        SCOPED_TRACE(shown);
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: jalan prefs"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(m_path));
}

// Help that was asked for is a success and goes to the normal output, whereas a usage error prints
// the same usage to the error stream.
TEST_F(PrefsCommandTest, HelpPrintsUsage) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: jalan prefs"), std::string::npos);
}

// A store that can't be written must not report a set as done.
TEST_F(PrefsCommandTest, UnusableStoreFails) {
    // A plain file sits where the path needs a folder, so prefs.db can't be created beneath it.
    WriteFile(m_dir / "file", "x");
    // Overrides the fixture's value for this test. As a local it ends before TearDown resets the
    // outer one, so the two unwind in order.
    const ScopedEnv env("JALAN_PREFS", (m_dir / "file" / "prefs.db").string());
    LogCapture log;
    const Result r = Run({"set", "Currency", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot open"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace jl::testing
