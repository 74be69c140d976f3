// The floor for any program that looks at every sample: reads a file once,
// front to back in 512-byte blocks through stdio, and keeps a running sum of
// its 16-bit little-endian words. Prints the sum so that nothing is skipped.
//
// Usage: read_floor FILE
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_floor FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    unsigned char block[512];
    std::int64_t sum = 0;
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        for (std::size_t i = 0; i + 1 < got; i += 2)
            sum += static_cast<std::int16_t>(block[i] | block[i + 1] << 8);
    std::fclose(f);
    std::printf("%lld\n", static_cast<long long>(sum));
    return 0;
}
