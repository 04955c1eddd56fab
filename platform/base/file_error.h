// The project's one exception for a required file operation that failed: the path and the
// reason. The shell shows it and ends the program; optional steps catch it at the call site.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace melodrix {

class FileError : public std::runtime_error {
public:
    FileError(std::filesystem::path path, std::string reason)
        : std::runtime_error(path.string() + ": " + reason),
          m_path(std::move(path)),
          m_reason(std::move(reason)) {}

    const std::filesystem::path& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    std::string m_reason;
};

}  // namespace melodrix
