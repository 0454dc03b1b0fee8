// A stand-in for libFuzzer's driver when the compiler has none: runs every file
// of the given folders through the target, then mutates them (bit flips, byte
// changes, inserts, deletions, splices) for the given number of seconds.
// Usage: <target> [--seconds N] [--seed S] folder-or-file...

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, written to ./crash-input when the target aborts or crashes.
const std::vector<std::uint8_t>* current = nullptr;

// Saves the input with raw open and write, then restores the default action and raises the signal
// again, so the process still ends by that signal. Each crash truncates and replaces any earlier
// crash-input.
extern "C" void onCrash(int sig) {
    if (current) {
        const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            [[maybe_unused]] auto n = ::write(fd, current->data(), current->size());
            ::close(fd);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Reads the whole file as bytes. A path that cannot be opened gives an empty input, which is still
// added to the corpus.
std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Applies 1 to 4 edits, each chosen from six kinds. For example, rng() % 4 == 2 gives three edits.
// Inserts stop once the input reaches 1 MiB (1u << 20 = 1048576 bytes).
void mutate(std::vector<std::uint8_t>& v, std::mt19937_64& rng, const std::vector<std::vector<std::uint8_t>>& corpus) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 6) {
        case 0:
            if (!v.empty()) v[rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (!v.empty()) v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
            break;
        case 2:
            if (v.size() < (1u << 20)) v.insert(v.begin() + static_cast<std::ptrdiff_t>(v.empty() ? 0 : rng() % (v.size() + 1)), static_cast<std::uint8_t>(rng()));
            break;
        case 3:
            if (!v.empty()) v.erase(v.begin() + static_cast<std::ptrdiff_t>(rng() % v.size()));
            break;
        case 4: {
            // A 16- or 32-bit field set to an extreme value (lengths, counts, offsets).
            if (v.size() >= 4) {
                // Here `at` lies in 0..size-4, so a 4-byte fill stays in bounds. With size 10,
                // `at` is at most 6 and the fill writes bytes 6..9.
                const std::size_t at = rng() % (v.size() - 3);
                const std::uint8_t fill = rng() % 2 ? 0xFF : 0x00;
                const std::size_t width = rng() % 2 ? 2 : 4;
                for (std::size_t k = 0; k < width; ++k) v[at + k] = fill;
            }
            break;
        }
        default:
            if (!corpus.empty()) {
                const auto& other = corpus[rng() % corpus.size()];
                if (!other.empty()) {
                    const std::size_t from = rng() % other.size();
                    // Takes 1 to 64 bytes, clipped to what remains after `from`. With other.size()
                    // 10 and from 8, at most 2 bytes are spliced in.
                    const std::size_t len = std::min<std::size_t>(other.size() - from, 1 + rng() % 64);
                    const std::size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
                    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                             other.begin() + static_cast<std::ptrdiff_t>(from + len));
                }
            }
        }
    }
}

}  // namespace

// Arguments are read in order. A --seconds or --seed with no value after it is treated as a path,
// and an unreadable path becomes an empty input.
int main(int argc, char** argv) {
    double seconds = 5;
    std::uint64_t seed = std::random_device{}();
    std::vector<std::vector<std::uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            // Only the folder's top level is read. Subfolders and other non-regular entries are
            // skipped.
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file()) corpus.push_back(readFile(e.path()));
        } else {
            corpus.push_back(readFile(arg));
        }
    }
    // The handlers are set before the replay, so a crash on an unmutated corpus file is saved as
    // well.
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) std::signal(sig, onCrash);
    for (const auto& input : corpus) {
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::cout << "replayed " << corpus.size() << " inputs; mutating for " << seconds << " s (seed " << seed << ")\n";
    std::mt19937_64 rng(seed);
    // The duration is a double, so fractional seconds work. A --seconds value that atof cannot
    // parse gives 0, and no mutated inputs run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        // With an empty corpus, each run starts from no bytes. Only the insert edit can grow it,
        // since bit flips, byte changes, deletions and fills need bytes and splices need a corpus.
        std::vector<std::uint8_t> input = corpus.empty() ? std::vector<std::uint8_t>{} : corpus[rng() % corpus.size()];
        mutate(input, rng, corpus);
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++runs;
    }
    std::cout << "ran " << runs << " mutated inputs\n";
    return 0;
}
