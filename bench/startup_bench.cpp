// Start to the docked tray icon, and resident memory once idle, of the app as a
// user starts it: a returning user (setup finished) and a first launch (the
// welcome window opens). Measured in one run, the programs taking turns,
// against a bare Qt 6 tray icon (the floor of this stack) and CopyQ when it is
// installed, on the X display with a tray (trayer is started when no tray
// runs). Each start gets a home of its own and no session bus. "start_ms" runs
// from the spawn to the tray taking the icon in (the icon window reparented
// into the tray), "rss_MiB" is the main process's resident memory after 10 s
// idle; each is the median of 3 starts. STARTUP_BENCH_ROUNDS and
// STARTUP_BENCH_IDLE_S change those two numbers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "Parvelle/Preferences/PreferencesStore.h"

// Measures each program in a fixed list from spawn until the X tray reparents its icon window,
// then reads its resident memory after an idle wait. results() runs every measurement once, on
// first use, taking the programs in turns, and caches samples and errors by program key. Each
// benchmark then reports the median for its key and ratios against the "bare" and "copyq" medians.
// Each start gets a fresh home from makeHome, an environment from environmentFor, and its own
// process group from spawn, and stopGroup ends it. environ is the caller's environment, which
// environmentFor copies.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// key indexes the result maps and picks the benchmark; an empty path is recorded as "not
// installed" and never spawned; prepare, when set, runs on the fresh home before the spawn.
struct Program {
    std::string key;
    std::string path;  // empty: not installed
    std::function<void(const fs::path& home)> prepare;
};

// startMs runs from just before the spawn to the reparent event; rssMiB is VmRSS after the idle
// wait.
struct Sample {
    double startMs = 0;
    double rssMiB = 0;
};

// Unset, zero, negative or non-numeric values give the fallback: "abc" makes atoi return 0, so the
// fallback is used; "5" gives 5.
int environmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const int number = value ? std::atoi(value) : 0;
    return number > 0 ? number : fallback;
}

fs::path makeHome() {
    char pattern[] = "/tmp/parvelle-startup-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    for (const char* sub : {"config", "data", "cache", "runtime"}) fs::create_directories(home / sub);
    // The XDG base directory rules expect the runtime folder to be readable only by its owner, so
    // the default mode is replaced by 0700.
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    return home;
}

// The caller's environment with a home of its own, on X, without a session bus.
std::vector<std::string> environmentFor(const fs::path& home) {
    // Matched as prefixes with the "=" included, so HOMEPATH survives while HOME is dropped. The
    // session bus address is dropped and never added back, so the child starts without a bus; the
    // other six are set again below.
    static const std::vector<std::string> replaced = {"HOME=",           "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
                                                      "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=",
                                                      "DBUS_SESSION_BUS_ADDRESS="};
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(replaced.begin(), replaced.end(), [&](const std::string& p) { return text.starts_with(p); }))
            env.push_back(text);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    // Forces the X backend so that the icon window appears on the display that startOnce watches.
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

// Starts the program in a process group of its own (CopyQ starts helpers).
pid_t spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // posix_spawn takes non-const char arrays; the strings stay alive until the call returns. Both
    // arrays need a trailing null.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group id of 0 makes the child lead a new group whose id is its own pid, so
    // stopGroup can signal -pid and reach any helpers it starts.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A failed spawn becomes pid 0, which every caller treats as "never started".
    if (posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// While the child lives, waitpid with WNOHANG returns 0. Once it has exited, this call reaps it,
// and later calls fail with -1, which also reads as not running.
bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// SIGTERM to the whole group, up to 3 s in 20 ms polls, then SIGKILL even when the leader is gone,
// so that stray helpers die too, then a blocking reap.
void stopGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (running(pid) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The line reads like "VmRSS:   51200 kB"; stod skips the spaces and stops at " kB", so 51200 /
// 1024 = 50 MiB. It returns 0 when the process or the line is gone.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Under the system tray protocol, a tray owns the selection _NET_SYSTEM_TRAY_S<screen>, for
// example _NET_SYSTEM_TRAY_S0.
bool trayRunning(Display* display) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

// One start: the time until the tray takes the icon in, then the memory once idle.
std::optional<Sample> startOnce(Display* display, const Program& program, int idleSeconds, std::string& error) {
    const fs::path home = makeHome();
    if (program.prepare) program.prepare(home);
    const Window root = DefaultRootWindow(display);
    // Substructure events on the root include ReparentNotify for its children, which is how
    // docking is seen.
    XSelectInput(display, root, SubstructureNotifyMask);
    // XSync flushes and collects every pending event, and the loop drains them, so a reparent from
    // an earlier start cannot count for this one.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    // The clock starts before the spawn, so the spawn's own cost is inside start_ms.
    const auto started = Clock::now();
    const pid_t pid = spawn(program.path, {}, environmentFor(home));
    std::optional<Clock::time_point> docked;
    // The wait ends at docking, at 20 s, when the child exits, or at once if the spawn failed.
    while (pid && !docked && Clock::now() - started < std::chrono::seconds(20) && running(pid)) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // The 5 ms poll wakes early on X traffic, so the reparent time is taken within a few
        // milliseconds.
        poll(&fd, 1, 5);
        while (!docked && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // No window manager runs: only the tray moves a window off the root.
            if (event.type == ReparentNotify && event.xreparent.parent != root) docked = Clock::now();
        }
    }
    // Unsubscribing keeps events from piling up between starts.
    XSelectInput(display, root, NoEventMask);

    std::optional<Sample> sample;
    if (!pid) {
        error = "could not start " + program.path;
    } else if (!docked) {
        error = program.key + ": no icon in the tray within 20 s";
    } else {
        const auto idleEnd = Clock::now() + std::chrono::seconds(idleSeconds);
        while (running(pid) && Clock::now() < idleEnd) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (running(pid))
            sample = Sample{std::chrono::duration<double, std::milli>(*docked - started).count(), residentMiB(pid)};
        else
            error = program.key + " ended while idle";
    }
    // Every spawned child is stopped, including ones that timed out or failed to dock.
    if (pid) stopGroup(pid);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the tray settles
    return sample;
}

// The list order is the order of the turns. findExecutable returns an empty string when copyq is
// absent, which turns into the "not installed" error.
std::vector<Program> programs() {
    std::vector<Program> list;
    list.push_back({"bare", BARE_TRAY_ICON, {}});
    list.push_back({"copyq", QStandardPaths::findExecutable(QStringLiteral("copyq")).toStdString(), {}});
    // Saving hasCompletedOnboarding into the home's settings file lets this start skip the welcome
    // window; "first" has no prepare step, so its empty home opens the welcome window.
    list.push_back({"returning", PARVELLE_APP, [](const fs::path& home) {
                        // Setup finished, as the app stores it.
                        QSettings settings(QString::fromStdString((home / "config/Parvelle/Parvelle.conf").string()),
                                           QSettings::IniFormat);
                        Parvelle::Preferences finished;
                        finished.hasCompletedOnboarding = true;
                        Parvelle::PreferencesStore(&settings, std::nullopt).save(finished);
                        // sync writes the file before the app is spawned and reads it.
                        settings.sync();
                    }});
    list.push_back({"first", PARVELLE_APP, {}});
    return list;
}

// errors keeps only the last error for each key; a key can hold samples and an error at once.
struct Results {
    std::map<std::string, std::vector<Sample>> samples;
    std::map<std::string, std::string> errors;
};

// Every program, in turns, so that the machine's load meets each alike.
const Results& results() {
    // A function-local static is built once, on the first call, so all four benchmarks share a
    // single measuring run.
    static const Results measured = [] {
        Results r;
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            for (const auto& p : programs()) r.errors[p.key] = "needs an X display";
            return r;
        }
        pid_t tray = 0;
        if (!trayRunning(display)) {
            const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
            if (!trayer.isEmpty()) {
                // The tray spawned here outlives every start and is stopped after all rounds.
                tray = spawn(trayer.toStdString(), {"--edge", "top", "--align", "right", "--height", "24"},
                             environmentFor(fs::temp_directory_path()));
                const auto deadline = Clock::now() + std::chrono::seconds(5);
                // Waits up to 5 s for trayer to take the tray selection.
                while (!trayRunning(display) && Clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (!trayRunning(display)) {
            for (const auto& p : programs()) r.errors[p.key] = "needs a tray (trayer)";
        } else {
            const int rounds = environmentNumber("STARTUP_BENCH_ROUNDS", 3);
            const int idle = environmentNumber("STARTUP_BENCH_IDLE_S", 10);
            const auto list = programs();
            // Rounds are the outer loop, so with 3 rounds the starts go bare, copyq, returning,
            // first, then bare again, and so on.
            for (int round = 0; round < rounds; ++round)
                for (const auto& program : list) {
                    if (program.path.empty()) {
                        r.errors[program.key] = "not installed";
                        continue;
                    }
                    std::string error;
                    if (auto sample = startOnce(display, program, idle, error))
                        r.samples[program.key].push_back(*sample);
                    else
                        r.errors[program.key] = error;
                }
        }
        if (tray) stopGroup(tray);
        XCloseDisplay(display);
        return r;
    }();
    return measured;
}

// Returns the upper median: 3 samples give index 1, and 2 samples give index 1 too, the larger.
// Each field is sorted on its own, so the start time and the memory may come from different
// starts.
std::optional<Sample> median(const std::string& key) {
    const auto& r = results();
    const auto found = r.samples.find(key);
    if (found == r.samples.end() || found->second.empty()) return std::nullopt;
    auto pick = [&](double Sample::*field) {
        std::vector<double> values;
        for (const auto& s : found->second) values.push_back(s.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return Sample{pick(&Sample::startMs), pick(&Sample::rssMiB)};
}

void BM_StartToTrayAndIdleMemory(benchmark::State& state, const std::string& key) {
    for (auto _ : state) {
        const auto sample = median(key);
        if (!sample) {
            const auto error = results().errors.find(key);
            state.SkipWithError(error != results().errors.end() ? error->second.c_str() : "no sample");
            return;
        }
        // The manual time is the median start time, so the reported time is start_ms in seconds.
        state.SetIterationTime(sample->startMs / 1000.0);
        state.counters["start_ms"] = sample->startMs;
        state.counters["rss_MiB"] = sample->rssMiB;
        state.counters["starts"] = static_cast<double>(results().samples.at(key).size());
        // A program is not compared with itself, and bare is compared with nothing, so copyq gets
        // only start_x_bare and rss_x_bare. A ratio is skipped when the reference has no median.
        for (const auto& [reference, label] : {std::pair{"bare", "bare"}, std::pair{"copyq", "copyq"}}) {
            if (key == reference || key == std::string("bare")) continue;
            if (const auto base = median(reference)) {
                state.counters[std::string("start_x_") + label] = sample->startMs / base->startMs;
                state.counters[std::string("rss_x_") + label] = sample->rssMiB / base->rssMiB;
            }
        }
    }
}
BENCHMARK_CAPTURE(BM_StartToTrayAndIdleMemory, bare_qt_tray_icon, std::string("bare"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToTrayAndIdleMemory, copyq, std::string("copyq"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToTrayAndIdleMemory, parvelle_returning_user, std::string("returning"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToTrayAndIdleMemory, parvelle_first_launch, std::string("first"))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run while QStandardPaths and QSettings are used.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
