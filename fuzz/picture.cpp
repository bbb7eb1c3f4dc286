// Picture import (liveries from the gallery, pictures inside models): any bytes are refused
// with one line or decoded into a picture of a sane size.
#include "fuzz_util.h"
#include "platform/render.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (std::unique_ptr<jl::Texture> t = jl::Texture::Decode(bytes, "fuzz picture"))
        if (t->pixels.size() != size_t(t->width) * size_t(t->height) * 4) __builtin_trap();
    return 0;
}
