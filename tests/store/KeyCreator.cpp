// One of several PCs starting for the first time at once: it waits until the file <folder>/VIA
// appears (looking without pause, so that all of them go within a moment), then loads the installation's key (creating it when
// missing) and writes the key it will use, in hex, on its output.
#include "store/IoError.h"
#include "store/SecretBox.h"

#include <cstdio>
#include <filesystem>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    while (!std::filesystem::exists(folder / "VIA"))
        std::this_thread::yield();
    try {
        const store::SecretKey key = store::SecretKey::LoadOrCreate(folder);
        for (const unsigned char b : key.bytes())
            std::printf("%02x", b);
        std::printf("\n");
    } catch (const store::IoError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
