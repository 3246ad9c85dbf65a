// testcoder.exe: the Windows stand-in for the external coders. Copied into a codec folder
// under a tool's name (lame.exe, flac.exe, mac.exe, ...), it behaves like the POSIX
// testcoder: it finds the source S and the output D the way that tool's command-line form
// places them and does what `<folder>\<name>.cfg`, else `<folder>\testcoder.cfg`, says
// (mode, bytes, delay_ms, stderr, fail_if, record; see main.cpp).
//
// The arguments are the C runtime's reading of the command line, as every coder built for
// Windows sees them. With record=1 it writes, in `<folder>\calls\`, `<name>-<pid>.args`
// (the start time in ns, then every argument, each ended by NUL, UTF-8), `<name>-<pid>.env`
// (every variable of its environment block, the same way) and `<name>-<pid>.cmdline` (the
// command line exactly as the process received it, UTF-8).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CoderConfig.h"

namespace {

using testcoder::Config;
using testcoder::hasArgument;
using testcoder::number;
using testcoder::unescape;

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::wstring lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

std::wstring ownPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(n);
    return buffer;
}

std::wstring folderOf(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring(L".") : path.substr(0, cut);
}

// "lame" for "C:\x\codec\lame.exe".
std::wstring toolOf(const std::wstring& path) {
    const auto cut = path.find_last_of(L"\\/");
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    if (name.size() > 4 && lower(name.substr(name.size() - 4)) == L".exe")
        name.resize(name.size() - 4);
    return name;
}

bool readWhole(const std::wstring& path, std::string& into) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
    CloseHandle(file);
    return true;
}

bool writeWhole(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    return CloseHandle(file) && ok;
}

Config readConfig(const std::wstring& folder, const std::wstring& tool) {
    std::string text;
    if (!readWhole(folder + L"\\" + tool + L".cfg", text))
        readWhole(folder + L"\\testcoder.cfg", text);
    return testcoder::parseConfig(text);
}

std::wstring withExtension(const std::wstring& path, const std::wstring& extension) {
    const auto slash = path.find_last_of(L"\\/");
    const auto dot = path.rfind(L'.');
    const bool hasDot = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + extension;
}

struct Job {
    std::wstring source;
    std::wstring output;  // empty for a preview
};

// The same forms as the POSIX stand-in: flac B (or T O -o D S), ttaenc C, mac D, previews
// P, the rest A.
bool findJob(const std::wstring& tool, const std::vector<std::wstring>& args, Job& job) {
    const size_t n = args.size();
    if (n == 0) return false;
    const std::wstring name = lower(tool);
    if (name == L"flac") {
        job.source = args[n - 1];
        job.output = withExtension(job.source, hasArgument(args, L"-d") ? L".wav" : L".flac");
        for (size_t i = 0; i + 2 < n; ++i) {
            if (args[i] == L"-o") job.output = args[i + 1];
        }
        return true;
    }
    if (name == L"ttaenc") {
        for (size_t i = 0; i + 1 < n; ++i) {
            if (args[i] == L"-o") job.output = args[i + 1];
        }
        job.source = args[n - 1];
        return !job.output.empty();
    }
    if (name == L"mac") {
        if (n < 2) return false;
        job.source = args[0];
        job.output = args[1];
        return true;
    }
    const bool preview = n == 2 && (args[0] == L"-Q" || args[0] == L"-p" || args[0] == L"--silent");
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
    LARGE_INTEGER now{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<long long>(static_cast<double>(now.QuadPart) * 1e9 /
                                  static_cast<double>(frequency.QuadPart));
}

std::string nulSeparated(const std::vector<std::string>& fields) {
    std::string out;
    for (const auto& f : fields) {
        out += f;
        out += '\0';
    }
    return out;
}

void record(const std::wstring& folder, const std::wstring& tool,
            const std::vector<std::wstring>& args) {
    const std::wstring calls = folder + L"\\calls";
    CreateDirectoryW(calls.c_str(), nullptr);
    const std::wstring stem = calls + L"\\" + tool + L"-" + std::to_wstring(GetCurrentProcessId());

    std::vector<std::string> environment;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e; e += wcslen(e) + 1) environment.push_back(utf8(e));
        FreeEnvironmentStringsW(block);
    }
    writeWhole(stem + L".env", nulSeparated(environment));
    writeWhole(stem + L".cmdline", utf8(GetCommandLineW()));
    std::vector<std::string> fields{std::to_string(monotonicNs())};
    for (const auto& a : args) fields.push_back(utf8(a));
    // The argument record last, so a test that sees it also sees the rest.
    writeWhole(stem + L".args.tmp", nulSeparated(fields));
    MoveFileExW((stem + L".args.tmp").c_str(), (stem + L".args").c_str(),
                MOVEFILE_REPLACE_EXISTING);
}

void writeError(const std::wstring& text) {
    const std::string bytes = utf8(text);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

bool sourceReadable(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Writes `bytes` in steps spread over `delayMs`, so the output grows as a real coder's does.
bool writeOutput(const std::wstring& path, long bytes, long delayMs) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    constexpr int kSteps = 10;
    const std::string block(static_cast<size_t>(bytes / kSteps + 1), 'k');
    long written = 0;
    bool ok = true;
    for (int step = 1; step <= kSteps && ok; ++step) {
        Sleep(static_cast<DWORD>(delayMs / kSteps));
        const long target = bytes * step / kSteps;
        const DWORD chunk = static_cast<DWORD>(target - written);
        DWORD done = 0;
        ok = chunk == 0 || (WriteFile(file, block.data(), chunk, &done, nullptr) && done == chunk);
        written = target;
    }
    return CloseHandle(file) && ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring self = ownPath();
    const std::wstring tool = toolOf(self);
    const std::wstring folder = folderOf(self);
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const Config config = readConfig(folder, tool);
    if (number(config, "record", 0) != 0) record(folder, tool, args);

    std::string mode = config.count("mode") ? config.at("mode") : "write";
    const long delayMs = number(config, "delay_ms", 50);
    if (config.count("stderr")) writeError(wide(unescape(config.at("stderr"))));

    Job job;
    if (!findJob(tool, args, job)) {
        writeError(tool + L": cannot tell source and output from the arguments\n");
        return 2;
    }
    if (config.count("fail_if") &&
        job.source.find(wide(config.at("fail_if"))) != std::wstring::npos)
        mode = "fail";
    if (mode == "hang") {
        for (;;) Sleep(INFINITE);
    }
    if (!sourceReadable(job.source)) {
        writeError(tool + L": cannot open " + job.source + L"\n");
        return 2;
    }
    if (mode == "fail") {
        Sleep(static_cast<DWORD>(delayMs));
        writeError(tool + L": failed on " + job.source + L"\n");
        return 1;
    }
    if (mode == "nothing" || job.output.empty()) {
        Sleep(static_cast<DWORD>(delayMs));
        return 0;
    }
    if (!writeOutput(job.output, number(config, "bytes", 4096), delayMs)) {
        writeError(tool + L": cannot write " + job.output + L"\n");
        return 3;
    }
    return 0;
}
