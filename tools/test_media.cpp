// Makes the raw material of the test songs at build time (lame encodes them to MP3):
//   test_media tone HZ SECONDS RATE CHANNELS OUT.wav   a sine tone as 16-bit PCM WAV
//   test_media repeat N IN OUT                          IN written N times over (MP3 frames
//                                                       without a header tag concatenate into
//                                                       one long song)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

int Tone(double hz, double seconds, int rate, int channels, const char* path) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t bytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    Put(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * channels * 2, 4);
    Put(out, channels * 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, bytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = 0.4 * std::sin(2 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) Put(out, static_cast<uint16_t>(int16_t(s * 32767)), 2);
    }
    return out ? 0 : 1;
}

int Repeat(int times, const char* in, const char* outPath) {
    std::ifstream src(in, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(src)), {});
    std::ofstream out(outPath, std::ios::binary);
    for (int i = 0; i < times; ++i) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return src && !bytes.empty() && out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "tone") == 0)
        return Tone(std::atof(argv[2]), std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                    argv[6]);
    if (argc == 5 && std::strcmp(argv[1], "repeat") == 0)
        return Repeat(std::atoi(argv[2]), argv[3], argv[4]);
    std::fprintf(stderr, "usage: test_media tone HZ SECONDS RATE CHANNELS OUT.wav | "
                         "repeat N IN OUT\n");
    return 2;
}
