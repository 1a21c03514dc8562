// What channel 1 does with a file whose name is an image's, when the
// program has image formats: an open decodes the bytes the channel read
// and hands out the picture's 400 cells; a save keeps the numbers written
// and makes the image's bytes at the end. The channel itself does the
// reading and writing, locks and the safe replace, as for any file.
#pragma once

#include "console/files/file_system.h"
#include "console/files/image_formats.h"
#include "console/run/run_control.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

class ChannelImages {
public:
    void use(const ImageFormats* formats) { formats_ = formats; }
    void setDiagnostics(std::function<void(std::string_view)> say) { say_ = std::move(say); }
    bool namesImage(const std::string& path) const;

    // Reading. The whole file's bytes: an image becomes cells (and what
    // reading it approximated is said), an image that holds no picture
    // refuses the open (and why is said), anything else is left to the
    // channel to read as picture text. A break while the image decodes
    // ends the run.
    void decode(RunControl& run, const std::string& path, std::span<const std::uint8_t> bytes);
    // Does readNumber take its values from here, not from the file?
    bool givesCells() const { return reading_ != Reading::no; }
    // The next cell; "Input past end of file" for an image that holds no
    // picture, and after the 400th cell.
    float nextCell(const RunControl& run);

    // Writing: old is the file that the save replaces, open for reading
    // (not valid when there is none), whose enlargement and transparency
    // the new image keeps.
    void startWriting(const std::string& path, file_system::Descriptor old);
    bool takesNumbers() const { return writing_; }
    // The first 400 numbers written are the cells, row after row.
    void take(float value);
    // The image's bytes: each cell in the colour that painting shows for
    // it. Nothing when they cannot be made; a cell that painting refuses
    // ends the run as painting would.
    std::optional<std::string> imageBytes(const RunControl& run);

    // Forgets the file, for the next one.
    void reset();

private:
    void say(const std::string& path, const std::string& text) const;

    const ImageFormats* formats_ = nullptr;
    std::function<void(std::string_view)> say_;

    enum class Reading { no, picture, refused };
    Reading reading_ = Reading::no;
    ImageColours colours_{};
    std::size_t next_ = 0;

    bool writing_ = false;
    std::string path_;
    file_system::Descriptor old_;
    std::array<float, 400> values_{};
    std::size_t taken_ = 0;
};

}  // namespace console
