// A Pictures folder like a player's, for the gallery picker's tests and benchmark: ten pictures,
// seven good (PNG and JPEG, two of them in a subfolder), two corrupt and one 20,000 pixels wide.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"

namespace jl::test {

struct PictureFolder {
    std::string path;
    std::vector<std::string> good;     // sorted as the picker lists them
    std::vector<std::string> refused;  // file names
};

// A picture of `side` × side*3/4 pixels: a diagonal colour ramp with a hue of its own.
inline std::unique_ptr<Texture> Ramp(int side, int hue) {
    auto t = std::make_unique<Texture>();
    t->width = side;
    t->height = side * 3 / 4;
    t->pixels.resize(size_t(t->width) * t->height * 4);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            uint8_t* p = &t->pixels[(size_t(y) * t->width + x) * 4];
            const int ramp = 255 * (x + y) / (t->width + t->height);
            p[0] = uint8_t((hue * 97 + ramp) % 256);
            p[1] = uint8_t((hue * 53 + 255 - ramp) % 256);
            p[2] = uint8_t((hue * 31 + ramp / 2) % 256);
            p[3] = 255;
        }
    return t;
}

inline PictureFolder MakePictureFolder(const std::string& path, int side) {
    namespace fs = std::filesystem;
    fs::remove_all(path);
    fs::create_directories(path + "/Holiday");
    fs::create_directories(path + "/Holiday/Deeper");  // two levels down: not shown
    fs::create_directories(path + "/.thumbnails");
    PictureFolder f{path, {}, {"broken.jpg", "huge.png", "truncated.png"}};
    const char* names[] = {"a_car.png",         "b_street.jpg",      "c_sunset.jpg", "d_logo.png",
                           "e_stripes.jpeg",    "Holiday/beach.jpg", "Holiday/hills.PNG"};
    for (int i = 0; i < 7; ++i) {
        const std::string file = path + "/" + names[i];
        SaveTextureFile(*Ramp(side + 40 * i, i), file);
        f.good.push_back(file);
    }
    std::ofstream(path + "/broken.jpg", std::ios::binary) << "\xFF\xD8 this is not a picture";
    {  // a PNG whose header is fine and whose pixels are missing
        std::ifstream in(f.good[0], std::ios::binary);
        std::string head(64, '\0');
        in.read(head.data(), 64);
        std::ofstream(path + "/truncated.png", std::ios::binary) << head;
    }
    Texture wide;
    wide.width = 20000;
    wide.height = 2;
    wide.pixels.assign(size_t(wide.width) * wide.height * 4, 200);
    SaveTextureFile(wide, path + "/huge.png");
    // Not pictures, hidden or too deep: never listed.
    std::ofstream(path + "/notes.txt") << "x";
    SaveTextureFile(*Ramp(16, 9), path + "/.hidden.png");
    SaveTextureFile(*Ramp(16, 9), path + "/.thumbnails/t.png");
    SaveTextureFile(*Ramp(16, 9), path + "/Holiday/Deeper/deep.png");
    return f;
}

}  // namespace jl::test
