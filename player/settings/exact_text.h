// Texts that a fixed cp1251 field of the record files cannot hold exactly — letters the code
// page lacks, or more bytes than the field has — kept whole beside the record: one small UTF-8
// file in the user data folder, one "key=value" line per text. The field keeps its best form
// (unchanged layout for every reader of the record); the program reads the exact text back
// only while the field still holds that form, so a field changed elsewhere wins.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace melodrix::settings {

inline constexpr char kExactTextFileName[] = "ExactNames.txt";

// The form a field of `width` bytes holds of `utf8`: cp1251, letters it lacks as '?', cut to
// `width` bytes, without padding.
std::string fieldForm(std::string_view utf8, std::size_t width);

// The text a field holds, as UTF-8: the kept exact text of `key` when the field (trailing
// spaces aside) is its field form, else the field's own cp1251 text.
std::string readExactText(const std::filesystem::path& folder, std::string_view key,
                          std::string_view field, std::size_t width);

// Keeps `utf8` for `key` in the folder's side file when the field cannot hold it exactly, and
// drops the key when it can; the side file is written only when that changes it. Returns the
// field form to store. Throws FileError when the side file cannot be written (the old one
// stays).
std::string rememberExactText(const std::filesystem::path& folder, std::string_view key,
                              std::string_view utf8, std::size_t width);

}  // namespace melodrix::settings
