// Images on channel 1: decoding through the program's image formats, and
// the cells of a save into an image's bytes.
#include "console/files/channel_images.h"

#include "console/numbers/integer_conversion.h"
#include "host/tables/printable_text.h"

#include <unistd.h>

#include <cerrno>

namespace console {

namespace {

// What a decoder asked of the host, kept: the request that stopped it is
// acted on once the decoder is out of the way.
class KeptInterrupts final : public host::InterruptSource {
public:
    explicit KeptInterrupts(host::InterruptSource& source) : source_(source) {}
    host::Interrupt takeInterrupt() override {
        const host::Interrupt request = source_.takeInterrupt();
        if (taken_ == host::Interrupt::none) {
            taken_ = request;
        }
        return request;
    }
    void waitedInside() override { source_.waitedInside(); }
    host::Interrupt taken() const { return taken_; }

private:
    host::InterruptSource& source_;
    host::Interrupt taken_ = host::Interrupt::none;
};

// Up to limit bytes from the start of the file; fewer when it is shorter
// or cannot be read.
std::string startOf(int fd, std::size_t limit) {
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t read = ::pread(fd, bytes.data() + got, limit - got, static_cast<off_t>(got));
        if (read > 0) {
            got += static_cast<std::size_t>(read);
        } else if (read < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

bool ChannelImages::namesImage(const std::string& path) const {
    return formats_ != nullptr && formats_->namesImage(path);
}

void ChannelImages::decode(RunControl& run, const std::string& path,
                           std::span<const std::uint8_t> bytes) {
    KeptInterrupts kept(run.interrupts());
    ImageReading reading = formats_->read(path, bytes, kept);
    if (kept.taken() != host::Interrupt::none) {
        run.interrupted(kept.taken());
    }
    switch (reading.outcome) {
    case ImageReading::Outcome::picture:
        reading_ = Reading::picture;
        colours_ = reading.colours;
        next_ = 0;
        if (!reading.approximation.empty()) {
            say(path, reading.approximation);
        }
        break;
    case ImageReading::Outcome::refused:
        // The original read such a file as text, which ended after its
        // first item (a PNG's eighth byte is 26) or gave junk: its report
        // stays, with the reason beside it.
        reading_ = Reading::refused;
        say(path, reading.refusal);
        break;
    case ImageReading::Outcome::notImage:
        break;
    }
}

float ChannelImages::nextCell(const RunControl& run) {
    if (reading_ == Reading::refused || next_ == colours_.size()) {
        run.fatalError(error::inputPastEndOfFile);
    }
    return colours_[next_++];
}

void ChannelImages::startWriting(const std::string& path, file_system::Descriptor old) {
    writing_ = true;
    path_ = path;
    old_ = std::move(old);
    taken_ = 0;
}

void ChannelImages::take(float value) {
    if (taken_ < values_.size()) {
        values_[taken_++] = value;
    }
}

std::optional<std::string> ChannelImages::imageBytes(const RunControl& run) {
    // Each cell as painting shows it, as the picture tools export one.
    ImageColours colours{};
    for (std::size_t cell = 0; cell < taken_; ++cell) {
        colours[cell] = toColourIndex(run, toInteger(run, values_[cell]));
    }
    const std::string oldStart = old_.valid() ? startOf(old_.get(), imageStartBytes) : "";
    return formats_->write(path_, colours, oldStart);
}

void ChannelImages::reset() {
    reading_ = Reading::no;
    next_ = 0;
    writing_ = false;
    path_.clear();
    old_.reset();
    taken_ = 0;
}

void ChannelImages::say(const std::string& path, const std::string& text) const {
    if (say_) {
        say_("zebo: " + host::printableName(path) + ": " + text);
    }
}

}  // namespace console
