// The file channel: channel 1, on which one sequential text file is open for
// reading or for writing while a picture is opened or saved.
//
// Saving never cuts the old file: writing goes to a new file that takes the
// target's place only when closeFile has written everything, or, where the
// target cannot be replaced, is held whole and written over it at closeFile
// in one go. A target that is not a regular file (a device) is written as
// the data comes. An image (by the name's extension, when the program has
// image formats) is read whole and written whole, the same safe way.
#pragma once

#include "console/files/file_system.h"
#include "console/files/image_formats.h"
#include "console/numbers/number_text.h"
#include "console/run/run_control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace console {

namespace file_system {
class SaveFolders;
}

enum class FileMode { reading, writing };

// A number as writeNumber puts it in a file: its print form, one blank, and
// CR LF when it ends the line. The "," between the items of a line is the
// writer's own.
NumberText fileItem(float value, bool lineEnd) noexcept;

class FileChannel {
public:
    explicit FileChannel(RunControl& run);
    ~FileChannel();
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;

    // name: code page 437 bytes, as typed at the prompt.
    void openFile(std::string_view name, FileMode mode);
    // For the picture tools, which take names from the command line: a path
    // of this host (UTF-8, "/" between directories) opened as it stands,
    // without the checks and the mapping of a typed name. The same ways,
    // buffering and errors as openFile.
    void openHostPath(const std::string& path, FileMode mode);
    // For the picture tools, which read an input (or its start) at once to
    // tell its kind: reading goes on from those bytes as from a file opened
    // for reading that holds them, and then, unless whole, from the file
    // open on rest (a regular file, locked shared by whoever opened it, at
    // the offset after them). The same items and errors as openHostPath;
    // with image formats, an input whose name (imageName) is an image's
    // reads as openHostPath reads such a file.
    void openHeldInput(std::string bytes, bool whole, file_system::Descriptor rest,
                       const std::string& imageName = {});
    // For the picture tools, which write a whole file at once: as
    // openHostPath for writing, writeText and closeFile, except that a
    // regular file there that already holds exactly these bytes is kept
    // (its modification time set, and synced when durable) rather than
    // replaced by a copy of itself: what a rebuild over its own outputs
    // finds.
    void writeWholeFile(const std::string& path, std::string_view bytes);
    // For a batch of saves: the lookups that its saves share (the walks to
    // their folders, what the folders are like), which must outlive the
    // channel's saves; none at the start, and then each save looks itself.
    void useSaveFolders(file_system::SaveFolders* folders);
    // Whether closeFile makes a replacing save durable (the new file and
    // its directory synced) before it counts as done; on at the start. A
    // batch of many files may do without: each file still appears whole or
    // not at all. Without it, a save also leaves the temporaries of dead
    // saves in the folder to the next durable save.
    void setDurable(bool durable);
    // For the picture tools' --lf: whether a line feed without a carriage
    // return before it ends a line when reading; off at the start, and the
    // editor never turns it on.
    void setBareLineFeedEndsLine(bool ends);
    // The image formats, from whoever puts the program together; none at
    // the start, and then every name opens and saves as a picture file. A
    // name that ends in one of their extensions opens as the picture the
    // image holds (or as picture text, when that is what it holds), and
    // saves as that image: readNumber gives its 400 cells, and the numbers
    // written become the cells of the image that closeFile writes.
    void useImageFormats(const ImageFormats* formats);
    // Where a line for the user goes that an open has to say beside its
    // reports: why an image holds no picture, what colours were
    // approximated.
    void setDiagnostics(std::function<void(std::string_view)> say);
    // Does readNumber give the cells of the image that the file open for
    // reading holds (or, for an image that holds no picture, its report)?
    bool readsImage() const;
    void writeText(std::string_view text);
    void writeNumber(float value, bool lineEnd);
    float readNumber();
    void closeFile();

    // For the end sequence: closes channel 1 without raising anything. A
    // save that did not reach closeFile is abandoned and leaves the old file
    // as it was; a device written in place gets the rest of its buffer.
    void closeAtEnd() noexcept;
    bool isOpen() const;

private:
    struct Impl;
    RunControl& run_;
    Impl* impl_;
};

}  // namespace console
