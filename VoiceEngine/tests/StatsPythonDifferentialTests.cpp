// The statistics helpers must give exactly what Python gives for the same
// values: sample standard deviation, median, rounding to a whole number (ties
// to even) and fixed-point formatting. The reference is /usr/bin/python3.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "VoiceEngine/Py.h"
#include "VoiceEngine/StyleStatistics.h"

using namespace VoiceEngine;

namespace {

// Writes the script into a fresh directory under the system temp dir, runs /usr/bin/python3 on it
// through popen and collects all of its standard output. The directory name joins the test's
// random seed and the address of the script argument, so calls with different seeds or script
// objects get different paths. If popen fails, the result is empty, and the caller's size check
// then fails. The directory is removed before returning.
std::string runPython(const std::string& script) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("parvelle-stats-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      std::to_string(reinterpret_cast<std::uintptr_t>(&script)));
    std::filesystem::create_directories(dir);
    const auto file = dir / "reference.py";
    std::ofstream(file) << script;
    std::string out;
    if (FILE* pipe = ::popen(("/usr/bin/python3 " + file.string()).c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        ::pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return out;
}

// getline drops the trailing newline, so "a\nb\n" gives two entries and no empty third one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Builds a Python list literal from each value's pyRepr and leaves a trailing comma, which Python
// accepts, as in "[a,b,]".
std::string list(const std::vector<double>& v) {
    std::string out = "[";
    for (double x : v) out += Common::pyRepr(x) + ",";
    return out + "]";
}

}  // namespace

// Both sides emit their values in the same order, sample by sample and then number by number, so
// the i-th line Python prints is compared with mine[i].
TEST(VoiceStatsPythonDifferential, HelpersMatchPython) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";

    // The samples cover both odd and even counts for the median and a single value, which gets a
    // median only. They also include large values that cancel around small ones, and values near
    // the bottom of the double range.
    const std::vector<std::vector<double>> samples = {
        {2, 3, 1},          {2, 4},        {1, 1, 1, 1},     {0.1, 0.2, 0.3},  {1e16, 1, -1e16, 3},
        {7},                {5, 1, 4, 2, 3}, {1.5, 2.5, 2.5, 1.5, 100, 0.001}, {3, 3, 4, 17, 1, 1, 2, 9},
        {1e-300, 2e-300, 3e-300}, {123456789.123, 987654321.987},
    };
    // Ties such as 0.5, 2.5 and -2.5 test ties-to-even rounding. Values like 2.675 and 0.705 * 100
    // have no exact binary form, so the output must follow the stored double and not the decimal
    // as written.
    const std::vector<double> numbers = {0.5,   1.5,    2.5,    3.5,  -0.5,  -2.5, 0.05,   0.15,  0.25, 0.35,
                                         0.45,  0.65,   2.675,  1e15, 70.5,  71.5, 29.5,   0.705 * 100,
                                         0.715 * 100, 1.0 / 3, 2.0 / 3, 99.95, 1234.5678, 1e-7, 123456789.5,
                                         0.0,   -0.0,   4.4999999999999991};

    std::string script = "import math, statistics\n";
    // Two-pass reference: mean first, then squared deviations over n-1. For {2,3,1}: the mean is
    // 2, the squares sum to 0+1+1=2, 2/2 is 1, and its square root is 1.
    script += "def sd(v):\n    n=len(v); m=sum(v)/n\n    return math.sqrt(sum((x-m)**2 for x in v)/(n-1))\n";
    for (const auto& s : samples) {
        // Only samples of two or more values get a deviation line. The C++ side below skips the
        // same samples, so the two sequences stay aligned.
        if (s.size() >= 2) script += "print(repr(sd(" + list(s) + ")))\n";
        // float() makes Python print a float repr whatever numeric type median returns.
        script += "print(repr(float(statistics.median(" + list(s) + "))))\n";
    }
    for (double x : numbers) {
        // round with no digits argument returns a Python int, printed with no decimal point, to
        // match std::to_string of pyWhole.
        script += "print(round(" + Common::pyRepr(x) + "))\n";
        for (int digits : {0, 1, 2})
            script += "print(format(" + Common::pyRepr(x) + ", '." + std::to_string(digits) + "f'))\n";
    }

    std::vector<std::string> mine;
    for (const auto& s : samples) {
        if (s.size() >= 2) mine.push_back(Common::pyRepr(VoiceStats::sampleStdev(s)));
        mine.push_back(Common::pyRepr(VoiceStats::median(s)));
    }
    for (double x : numbers) {
        mine.push_back(std::to_string(pyWhole(x)));
        for (int digits : {0, 1, 2}) mine.push_back(pyFormatFixed(x, digits));
    }

    const auto reference = lines(runPython(script));
    // On a count mismatch, Python runs a second time only to show its raw output in the failure
    // message.
    ASSERT_EQ(reference.size(), mine.size()) << "python3 gave:\n" << runPython(script);
    for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], reference[i]) << "line " << i;
}

// Below their domain both helpers return 0: a standard deviation of fewer than two values and the
// median of nothing.
TEST(VoiceStatsPythonDifferential, GuardsBelowTheirDomain) {
    EXPECT_EQ(VoiceStats::sampleStdev({}), 0);
    EXPECT_EQ(VoiceStats::sampleStdev({4}), 0);
    EXPECT_EQ(VoiceStats::median({}), 0);
}
