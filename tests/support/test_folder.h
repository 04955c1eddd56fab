// A fresh temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace melodrix {

// Creates a directory under the system's temporary folder, with two random numbers in its name to
// keep concurrent tests apart, and deletes it with its contents on destruction.
class TestFolder {
public:
    TestFolder() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("melodrix-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder() {
        // Takes the error instead of throwing, as an exception leaving a destructor would end the
        // process.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace melodrix
