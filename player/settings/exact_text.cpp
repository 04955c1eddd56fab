/*
 * Keeps the full form of texts that a fixed cp1251 field would damage, in a side file of key=value
 * lines. rememberExactText computes the field form and adds, replaces or drops the key;
 * readExactText returns the kept text only while the field still matches that text's form. Both
 * read the whole file into a sorted map first, and a write replaces the whole file.
 */
#include "player/settings/exact_text.h"

#include <map>

#include "platform/base/file_error.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"

namespace melodrix::settings {

namespace fs = std::filesystem;

namespace {

// Backslash and line breaks are escaped, so any path the system allows fits on one line.
std::string escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no partner and is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            // Any other escaped character stands for itself, which turns a doubled backslash back
            // into one, so a backslash followed by the letter n is not mistaken for a line break.
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

using Entries = std::map<std::string, std::string, std::less<>>;

Entries readEntries(const fs::path& file) {
    Entries entries;
    std::error_code ec;
    // The error code form reports a missing file or folder without throwing.
    if (!fs::is_regular_file(file, ec)) return entries;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(file);
    } catch (const FileError&) {
        return entries;  // unreadable: the fields' own texts serve
    }
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Split at the first equals sign: a value may contain more of them, a key may not. A key
        // met twice keeps its later value.
        const auto equals = line.find('=');
        if (equals != std::string_view::npos) {
            entries[std::string(line.substr(0, equals))] = unescape(line.substr(equals + 1));
        }
    }
    return entries;
}

}  // namespace

std::string fieldForm(std::string_view utf8, std::size_t width) {
    std::string form = utf8ToCp1251(utf8);
    // Cutting after the conversion cannot split a character, as each is one byte by now.
    if (form.size() > width) form.resize(width);
    return form;
}

std::string readExactText(const fs::path& folder, std::string_view key, std::string_view field,
                          std::size_t width) {
    const Entries entries = readEntries(folder / kExactTextFileName);
    const auto kept = entries.find(key);
    // Both sides are trimmed because the record pads its fields with spaces. A kept "josé" matches
    // a field holding "jos?" and comes back whole.
    if (kept != entries.end() && trimRight(fieldForm(kept->second, width)) == trimRight(field)) {
        return kept->second;
    }
    return cp1251ToUtf8(trimRight(field));
}

std::string rememberExactText(const fs::path& folder, std::string_view key, std::string_view utf8,
                              std::size_t width) {
    std::string form = fieldForm(utf8, width);
    const fs::path file = folder / kExactTextFileName;
    Entries entries = readEntries(file);
    // The round trip finds both kinds of loss, a replaced letter and a cut end.
    const bool exact = cp1251ToUtf8(form) == utf8;
    const auto kept = entries.find(key);
    // Nothing changed is written: a full disk then stops nothing.
    if (exact ? kept == entries.end() : kept != entries.end() && kept->second == utf8) return form;
    if (exact) {
        // The key is present here: an exact text without a kept entry has already returned above.
        entries.erase(kept);
    } else {
        entries[std::string(key)] = std::string(utf8);
    }
    std::string text;
    for (const auto& [name, value] : entries) text += name + "=" + escape(value) + "\n";
    writeFileAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()));
    return form;
}

}  // namespace melodrix::settings
