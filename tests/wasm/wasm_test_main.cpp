// The unit and scenario tests in WebAssembly under node, on Emscripten's
// in-memory file system, the one the page keeps the user's folder in. They
// run as in the native build, but for a few that need what only a real
// operating system has; those are left out here, each for its reason.
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* leftOut[] = {
    // No libpng in this build: the play host writes raw snapshots only.
    "StartUp.PngSnapshotCarriesTheVgaPalette",
    // No file size limit (setrlimit) to make a disk run full with.
    "PictureFiles.AFullDiskDuringASaveLeavesTheOldFileAsItWas",
    "FileChannel.FailedSaveKeepsOldFile",
    // No /dev/full and no /dev/zero.
    "PictureFiles.SavingToAFullDeviceIsDiskFull",
    "FileChannel.FullDeviceIsDiskFullAndClosesChannel",
    "FileChannel.EndlessFileIsEndedByBreak",
    "Robustness/HostileOpen.EndsAsTheRulesSayAndLosesNothing/EndlessNulsOfDevZero",
    "Robustness/HostileOpen.EndsAsTheRulesSayAndLosesNothing/EndlessNulsOfDevFull",
    // No pipes or FIFOs.
    "FileChannel.SilentPipeIsEndedByBreak",
    "FileChannel.PipeIsReadToItsEnd",
    "FileChannel.PipeIsWrittenInPlace",
    "FileChannel.PipeWithoutReaderIsRefused",
    "Robustness/HostileOpen.EndsAsTheRulesSayAndLosesNothing/FifoWithoutWriter",
    "Robustness/HostileOpen.EndsAsTheRulesSayAndLosesNothing/FifoWhoseWriterNeverEnds",
    // No umask: every new file gets 0666.
    "FileChannel.NewFileGetsUsualPermissions",
    // No second user and no fork to be one with.
    "FileChannel.ReadOnlyFileIsRefusedForWriting",
    "FileChannel.FileThatCannotBeReplacedIsWrittenInPlaceWholeAtClose",
    "FileChannel.UnwritableFolderRefusesANewFile",
    "FileChannel.AnotherUsersLinkInAStickyFolderIsNotFollowed",
    "RescueStore.WhenNothingCanBeKeptTheMessageSaysWhy",
    "SaveFaults/SaveBreaks.ABreakAtAnyStepLeavesTheOldFileOrTheNewWhole/UnwritableFolder",
    "SaveFaults/SaveBreaks.ABreakAtAnyStepLeavesTheOldFileOrTheNewWhole/StickyFolder",
    "RecoveryCopy.CopyOfAProgramThatDiedBecomesARecoveredRescueFile",
    "RecoveryCopy.ARecoveredPictureIsKeptHoweverOldItsLastCopy",
    // No owners of links but the one user either.
    "FileChannel.LinksInFoldersThatOthersMayWriteAreFollowedOnlyFromTrustedOwners",
    "FileChannel.AUsersSaveFollowsItsOwnLinkInASharedFolderButNoOneElses",
    "PictureFiles.ASaveThroughAnotherUsersLinkInASharedFolderIsRefused",
    // No hard links.
    "FileChannel.SaveOverAFileWithTwoNamesChangesBoth",
    "SaveFaults/SaveBreaks.ABreakAtAnyStepLeavesTheOldFileOrTheNewWhole/SecondName",
    // No file locks (flock always succeeds), so nothing tells a running
    // save's or program's files from a dead one's. The page runs one
    // program at a time for its folder, so every such file it finds is a
    // dead one's.
    "FileChannel.NextSaveInTheFolderRemovesTheTemporariesOfDeadSaves",
    "FileChannel.TemporariesOfDeadSavesGoWhoeverOwnsThem",
    "RecoveryCopy.HoldsTheLatestPictureBesideItsLockAndGoesAtTheEnd",
    // Nor, for the same reason, a lock held that a save or an open waits for.
    "FileChannel.ASaveInPlaceWaitsWhileTheFileIsHeld",
    "FileChannel.AnOpenWaitsUntilASaveInPlaceIsDone",
    "FileChannel.ABreakEndsAWaitForALock",
    "ImageChannel.ASaveInPlaceToAnImagesNameWaitsForTheFilesLock",
};

}  // namespace

int main(int argc, char** argv) {
    // Set before the command line is read, so that a --gtest_filter given
    // there (as ctest gives one for each test) still wins.
    std::string filter = "-";
    for (const char* name : leftOut) {
        filter += filter.size() > 1 ? ":" : "";
        filter += name;
    }
    GTEST_FLAG_SET(filter, filter);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
