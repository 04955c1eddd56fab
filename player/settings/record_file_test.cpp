/*
 * Tests record access on real files in a test folder, and the field helpers on a plain buffer. The
 * file tests pair RecordFile with the whole-file functions, so that the bytes on disk are checked
 * apart from the record reader. The last tests cover paths that must fail with a FileError.
 */
#include "player/settings/record_file.h"

#include <gtest/gtest.h>

#include "platform/base/file_error.h"
#include "tests/support/test_folder.h"

namespace melodrix::settings {
namespace {

TEST(RecordFile, ReadsShortAndMissingRecords) {
    TestFolder dir;
    const auto path = dir.path() / "r.bin";
    RecordFile file(path, 4);
    EXPECT_TRUE(file.read(1).empty());  // missing file
    writeFileAtomically(path, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(file.read(1), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(file.read(2), (std::vector<std::uint8_t>{5, 6}));
    EXPECT_TRUE(file.read(3).empty());
    EXPECT_TRUE(file.read(0).empty());
}

TEST(RecordFile, WriteExtendsWithZerosAndKeepsOtherRecords) {
    TestFolder dir;
    const auto path = dir.path() / "r.bin";
    RecordFile file(path, 2);
    file.write(3, std::vector<std::uint8_t>{7, 8});
    EXPECT_EQ(readWholeFile(path), (std::vector<std::uint8_t>{0, 0, 0, 0, 7, 8}));
    // One byte for a 2-byte record: the second is set to zero, and the records after it stay.
    file.write(1, std::vector<std::uint8_t>{9});
    EXPECT_EQ(readWholeFile(path), (std::vector<std::uint8_t>{9, 0, 0, 0, 7, 8}));
}

TEST(RecordFile, FieldsAreLittleEndianAndTextIsSpacePadded) {
    std::vector<std::uint8_t> rec(12, 0);
    writeInt32(rec, 0, -2);
    writeInt16(rec, 4, 0x1234);
    writeText(rec, 6, 6, "abcdefgh");
    EXPECT_EQ(rec[0], 0xFE);
    EXPECT_EQ(rec[3], 0xFF);
    EXPECT_EQ(rec[4], 0x34);
    EXPECT_EQ(readInt32(rec, 0), -2);
    EXPECT_EQ(readInt16(rec, 4), 0x1234);
    EXPECT_EQ(readRawText(rec, 6, 6), "abcdef");
    // The shorter text has to wipe the "cdef" left by the longer one, which the padding does.
    writeText(rec, 6, 6, "ab");
    EXPECT_EQ(readRawText(rec, 6, 6), "ab    ");
    EXPECT_EQ(trimRight("  ab  "), "  ab");
    EXPECT_EQ(trim("  ab  "), "ab");
    EXPECT_EQ(readInt32(rec, 10), 0);  // past the end reads as 0
}

TEST(RecordFile, UnwritableFolderThrowsFileError) {
    // The temporary cannot be created, as the writer makes no missing folders.
    EXPECT_THROW(writeFileAtomically("/nonexistent-folder/x.bin", std::vector<std::uint8_t>{1}),
                 FileError);
}

}  // namespace
}  // namespace melodrix::settings

namespace melodrix::settings {
namespace {

// A folder where a record file belongs is refused with a FileError, not read with the
// stream's idea of its size (which sized a buffer of exabytes).
TEST(RecordFile, AFolderInPlaceOfTheFileIsRefused) {
    TestFolder folder;
    const auto path = folder.path() / "NewpList.lst";
    std::filesystem::create_directories(path);
    EXPECT_THROW(readWholeFile(path), FileError);
    // The limit of 512 does not help a folder through: its kind is checked before any size.
    EXPECT_THROW(readFileStart(path, 512), FileError);
}

}  // namespace
}  // namespace melodrix::settings
