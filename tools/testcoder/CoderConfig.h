#pragma once
// What both stand-ins share: their configuration (`key=value` lines) and the plain helpers
// that read their arguments, for either kind of string (char on POSIX, wchar_t on Windows).

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace testcoder {

using Config = std::map<std::string, std::string>;

// Lines may end in CR LF, as a file written on Windows does.
inline Config parseConfig(const std::string& text) {
    Config config;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos) config[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return config;
}

inline long number(const Config& config, const std::string& key, long fallback) {
    const auto found = config.find(key);
    return found == config.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 10);
}

inline std::string unescape(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

template <typename String>
bool hasArgument(const std::vector<String>& args, const typename String::value_type* wanted) {
    for (const auto& a : args) {
        if (a == wanted) return true;
    }
    return false;
}

}  // namespace testcoder
