/*
 * Checks how drives are scored and how one is chosen, using hand-made records so that no real disk
 * is read. The scoring table comes first, then the free-megabyte figure on its own, then the
 * choice, whose expected winners follow from those same scores. Both tables also follow an SSD
 * flag that the caller passes in and the function may overwrite, so a row gives its value before
 * and after the call.
 */
#include "utility/disk/drive_rating.h"

#include <gtest/gtest.h>

#include "tests/utility/support/fake_storage_probe.h"

namespace {

using helper::disk::DriveRecord;
using vantor_test::kGiB;
using vantor_test::kMiB;

// Builds a record for a fixed hard disk unless told otherwise. An empty freeBytes or fileSystem
// stands for a value that could not be found out, which the rating treats differently from 0 bytes
// or a refused file system.
DriveRecord drive(const wchar_t* root, std::optional<ULONGLONG> freeBytes,
                  std::optional<std::wstring> fileSystem, bool ssd = false, bool fixed = true)
{
    DriveRecord record;
    record.root = root;
    record.fixed = fixed;
    record.freeBytes = freeBytes;
    record.fileSystem = std::move(fileSystem);
    record.ssd = ssd;
    return record;
}

// The flag before the call matters as much as the one after it. Where the two differ, the call has
// to write the flag; the exFAT row passes an SSD with the flag at false and expects false, so a
// write there would show.
struct RatingRow {
    const char* name;
    DriveRecord drive;
    double expectedScore;
    bool ssdFlagBefore;
    bool expectedSsdFlag;
};

TEST(DriveRating, ScoresEveryRuleOfTheRating)
{
    // The limit of 17 GiB is 17408 MiB and is compared in whole megabytes. An SSD with 17408.5 is
    // cut to 17408, which is not above the limit, so it scores 17408.5 with its fraction kept;
    // with 17409 it scores 17409000. The last row has 5120000000 MiB, more than 32 bits can hold.
    const RatingRow rows[] = {
        {"free space unknown scores 0 and leaves the flag",
         drive(L"C:\\", std::nullopt, L"NTFS", true), 0.0, true, true},
        {"exFAT scores 0 and leaves the flag",
         drive(L"C:\\", 900 * kGiB, L"exFAT", true), 0.0, false, false},
        {"file-system names are compared case-sensitively",
         drive(L"C:\\", 900 * kGiB, L"ntfs"), 0.0, true, true},
        {"FAT (not FAT32) is refused", drive(L"C:\\", 900 * kGiB, L"FAT"), 0.0, true, true},
        {"unknown file system counts as acceptable",
         drive(L"C:\\", 300 * kMiB, std::nullopt), 300.0, true, false},
        {"NTFS hard disk scores its free megabytes",
         drive(L"C:\\", 500 * kGiB, L"NTFS"), 512000.0, true, false},
        {"FAT32 is accepted", drive(L"C:\\", 3 * kMiB / 2, L"FAT32"), 1.5, false, false},
        {"empty NTFS drive is rated 0 and tells its kind",
         drive(L"C:\\", 0, L"NTFS", true), 0.0, false, true},
        {"SSD with 20 GiB free is preferred a thousandfold",
         drive(L"C:\\", 20 * kGiB, L"NTFS", true), 20480.0 * 1000.0, false, true},
        {"SSD with 10 GiB free scores its megabytes",
         drive(L"C:\\", 10 * kGiB, L"NTFS", true), 10240.0, false, true},
        {"SSD with exactly 17 GiB free is not preferred",
         drive(L"C:\\", 17408 * kMiB, L"NTFS", true), 17408.0, false, true},
        {"a fraction of a megabyte above 17 GiB is cut away",
         drive(L"C:\\", 17408 * kMiB + kMiB / 2, L"NTFS", true), 17408.5, false, true},
        {"one whole megabyte above 17 GiB makes it preferred",
         drive(L"C:\\", 17409 * kMiB, L"NTFS", true), 17409.0 * 1000.0, false, true},
        {"a hard disk above 17 GiB is not multiplied",
         drive(L"C:\\", 17409 * kMiB, L"NTFS", false), 17409.0, true, false},
        {"sizes beyond 32-bit megabyte counts stay exact",
         drive(L"C:\\", 5000000 * kGiB, L"NTFS", true), 5000000.0 * 1024 * 1000.0, false, true},
    };
    for (const RatingRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, since the call may change it; the flag is checked only after
        // the score has been computed.
        bool isSsd = row.ssdFlagBefore;
        EXPECT_DOUBLE_EQ(row.expectedScore, helper::disk::rateDriveRecord(row.drive, isSsd));
        EXPECT_EQ(row.expectedSsdFlag, isSsd);
    }
}

// The thousandfold preference belongs to the rating alone: 20 GiB on an SSD is 20480 here, not
// 20480000. A refused file system and unknown free space both count as no room.
TEST(DriveRating, UsableFreeMegabytesIgnoresTheDriveKind)
{
    EXPECT_DOUBLE_EQ(20480.0, helper::disk::usableFreeMegabytes(drive(L"C:\\", 20 * kGiB, L"NTFS", true)));
    EXPECT_DOUBLE_EQ(0.0, helper::disk::usableFreeMegabytes(drive(L"C:\\", 20 * kGiB, L"exFAT")));
    EXPECT_DOUBLE_EQ(0.0, helper::disk::usableFreeMegabytes(drive(L"C:\\", std::nullopt, L"NTFS")));
}

// An empty expectedRoot means that no drive is chosen.
struct ChoiceRow {
    const char* name;
    std::vector<DriveRecord> drives;
    const wchar_t* expectedRoot;
    bool ssdFlagBefore;
    bool expectedSsdFlag;
};

TEST(DriveChoice, PicksTheBestFixedDrive)
{
    // The winners follow from the scores: a 20 GiB SSD has 20480000 against 512000 for a 500 GiB
    // hard disk, while a 30000 GiB hard disk has 30720000 and beats it. A drive rated 0 can still
    // be chosen if it comes first, but then the flag ends false even though the exFAT record is an
    // SSD. Drives that are not fixed are left out before scores count, as the 900 GiB one on A:
    // shows.
    const ChoiceRow rows[] = {
        {"SSD with 20 GiB beats a hard disk with 500 GiB",
         {drive(L"C:\\", 500 * kGiB, L"NTFS"), drive(L"D:\\", 20 * kGiB, L"NTFS", true)},
         L"D:\\", false, true},
        {"SSD with 10 GiB loses to a hard disk with 500 GiB",
         {drive(L"C:\\", 10 * kGiB, L"NTFS", true), drive(L"D:\\", 500 * kGiB, L"NTFS")},
         L"D:\\", true, false},
        {"exFAT loses to any accepted drive with room",
         {drive(L"C:\\", 900 * kGiB, L"exFAT"), drive(L"D:\\", 1 * kMiB, L"NTFS")},
         L"D:\\", true, false},
        {"exFAT is chosen when nothing scores more",
         {drive(L"C:\\", 900 * kGiB, L"exFAT", true), drive(L"D:\\", std::nullopt, L"NTFS")},
         L"C:\\", true, false},
        {"the first of equally rated drives wins",
         {drive(L"C:\\", 50 * kGiB, L"NTFS"), drive(L"D:\\", 50 * kGiB, L"FAT32"),
          drive(L"E:\\", 50 * kGiB, std::nullopt)},
         L"C:\\", true, false},
        {"a later, better drive replaces the choice and its flag",
         {drive(L"C:\\", 20 * kGiB, L"NTFS", true), drive(L"D:\\", 30000 * kGiB, L"NTFS")},
         L"D:\\", true, false},
        {"drives that are not fixed are never offered",
         {drive(L"A:\\", 900 * kGiB, L"NTFS", true, false), drive(L"C:\\", 1 * kGiB, L"NTFS")},
         L"C:\\", true, false},
        {"no fixed drive gives no choice and leaves the flag",
         {drive(L"A:\\", 900 * kGiB, L"NTFS", true, false)}, L"", true, true},
        {"no drive at all", {}, L"", false, false},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.name);
        bool isSsd = row.ssdFlagBefore;
        EXPECT_EQ(std::wstring(row.expectedRoot), helper::disk::chooseBestDrive(row.drives, isSsd));
        EXPECT_EQ(row.expectedSsdFlag, isSsd);
    }
}

}  // namespace
