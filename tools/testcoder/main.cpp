// testcoder: a stand-in for the external coders in tests. Copied into a codec folder under
// a tool's name (lame, flac, mac, ttaenc, ...), it finds the source S and the output D the
// way that tool's command-line form places them, and then does what its configuration file
// says: `<folder>/<name>.cfg`, else `<folder>/testcoder.cfg`, beside the executable. It is
// started with an empty environment, so it finds the folder from argv[0] (an absolute path
// when the program starts it) or /proc/self/exe, and it never resolves a link's target.
//
// Configuration, one `key=value` a line:
//   mode=write|fail|nothing|hang   write (default) writes D; fail exits 1 without output;
//                                  nothing exits 0 without output; hang runs until killed
//   bytes=N                        size of D (default 4096)
//   delay_ms=N                     time taken, output growing meanwhile (default 50)
//   stderr=TEXT                    written to the error stream ("\n" for a line break)
//   fail_if=TEXT                   mode fail for a source whose path contains TEXT
//   exit=N                         mode write: the exit status after writing D (default 0),
//                                  so a partial output can end with a failure status
//   signal=N                       mode write: after writing D, ends itself with signal N
//   stderr_lines=N                 writes "error line 1" to "error line N" to the error stream
//   record=1                       writes <folder>/calls/<name>-<pid>.args: the start time
//                                  (monotonic ns) and every argument, each ended by NUL,
//                                  and <name>-<pid>.env: the environment, the same way
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CoderConfig.h"

extern char** environ;

namespace {

using testcoder::Config;
using testcoder::hasArgument;
using testcoder::number;
using testcoder::unescape;

std::string folderOf(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string nameOf(const std::string& path) {
    const auto cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ownFolder(const char* argv0) {
    if (argv0 && argv0[0] == '/') return folderOf(argv0);
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    return folderOf(std::string(buffer, static_cast<size_t>(n)));
}

Config readConfig(const std::string& folder, const std::string& name) {
    std::ifstream in(folder + "/" + name + ".cfg");
    if (!in) in.open(folder + "/testcoder.cfg");
    return testcoder::parseConfig(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::string withExtension(const std::string& path, const std::string& extension) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + extension;
}

struct Job {
    std::string source;
    std::string output;  // empty for a preview
};

// S and D by the tool's form: flac B (T O S, or T O -o D S as the real flac takes it), ttaenc
// C (T O -o D S), mac D (T S D O), the previews P (T -Q S, T -p S, T --silent S), everything
// else A (T O S D).
bool findJob(const std::string& tool, const std::vector<std::string>& args, Job& job) {
    const size_t n = args.size();
    if (n == 0) return false;
    if (tool == "flac") {
        job.source = args[n - 1];
        job.output = withExtension(job.source, hasArgument(args, "-d") ? ".wav" : ".flac");
        for (size_t i = 0; i + 2 < n; ++i) {
            if (args[i] == "-o") job.output = args[i + 1];
        }
        return true;
    }
    if (tool == "ttaenc") {
        for (size_t i = 0; i + 1 < n; ++i) {
            if (args[i] == "-o") job.output = args[i + 1];
        }
        job.source = args[n - 1];
        return !job.output.empty();
    }
    if (tool == "mac") {
        if (n < 2) return false;
        job.source = args[0];
        job.output = args[1];
        return true;
    }
    const bool preview = n == 2 && (args[0] == "-Q" || args[0] == "-p" || args[0] == "--silent");
    if (preview) {
        job.source = args[1];
        return true;
    }
    if (n < 2) return false;
    job.source = args[n - 2];
    job.output = args[n - 1];
    return true;
}

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void writeNulSeparated(const std::string& path, const std::vector<std::string>& fields) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& f : fields) out.write(f.c_str(), static_cast<std::streamsize>(f.size() + 1));
}

void record(const std::string& folder, const std::string& tool,
            const std::vector<std::string>& args) {
    const std::string calls = folder + "/calls";
    mkdir(calls.c_str(), 0755);
    const std::string stem = calls + "/" + tool + "-" + std::to_string(getpid());
    std::vector<std::string> fields{std::to_string(monotonicNs())};
    fields.insert(fields.end(), args.begin(), args.end());
    writeNulSeparated(stem + ".env", [] {
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
        return env;
    }());
    // The argument record last, so a test that sees it also sees the environment.
    writeNulSeparated(stem + ".args.tmp", fields);
    std::rename((stem + ".args.tmp").c_str(), (stem + ".args").c_str());
}

bool sourceReadable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// Writes `bytes` to `path` in steps spread over `delayMs`, so the output grows as a real
// coder's does.
bool writeOutput(const std::string& path, long bytes, long delayMs) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    constexpr int kSteps = 10;
    const std::vector<char> block(static_cast<size_t>(bytes / kSteps + 1), 'k');
    long written = 0;
    for (int step = 1; step <= kSteps; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs / kSteps));
        const long target = bytes * step / kSteps;
        const long chunk = target - written;
        if (chunk > 0 && ::write(fd, block.data(), static_cast<size_t>(chunk)) != chunk) {
            close(fd);
            return false;
        }
        written = target;
    }
    return close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool = nameOf(argv[0] ? argv[0] : "testcoder");
    const std::string folder = ownFolder(argv[0]);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const Config config = readConfig(folder, tool);
    if (number(config, "record", 0) != 0) record(folder, tool, args);

    std::string mode = config.count("mode") ? config.at("mode") : "write";
    const long delayMs = number(config, "delay_ms", 50);
    if (config.count("stderr")) std::fputs(unescape(config.at("stderr")).c_str(), stderr);
    for (long line = 1; line <= number(config, "stderr_lines", 0); ++line)
        std::fprintf(stderr, "error line %ld\n", line);

    Job job;
    if (!findJob(tool, args, job)) {
        std::fprintf(stderr, "%s: cannot tell source and output from the arguments\n",
                     tool.c_str());
        return 2;
    }
    if (config.count("fail_if") && job.source.find(config.at("fail_if")) != std::string::npos)
        mode = "fail";
    if (mode == "hang") {
        for (;;) pause();
    }
    if (!sourceReadable(job.source)) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", tool.c_str(), job.source.c_str(),
                     std::strerror(errno));
        return 2;
    }
    if (mode == "fail") {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::fprintf(stderr, "%s: failed on %s\n", tool.c_str(), job.source.c_str());
        return 1;
    }
    if (mode == "nothing" || job.output.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return 0;
    }
    if (!writeOutput(job.output, number(config, "bytes", 4096), delayMs)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool.c_str(), job.output.c_str(),
                     std::strerror(errno));
        return 3;
    }
    if (const long sig = number(config, "signal", 0); sig > 0) {
        std::signal(static_cast<int>(sig), SIG_DFL);
        std::raise(static_cast<int>(sig));
    }
    return static_cast<int>(number(config, "exit", 0));
}
