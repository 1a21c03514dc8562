// Reading the frames, then the one write of the whole GIF.
#include "picture_tools/commands/animation.h"

#include "picture_tools/files/output_file.h"
#include "picture_tools/output/gif_output.h"

namespace picture_tools {

bool writeAnimation(const std::vector<std::string>& frames, const std::string& output,
                    const ConvertSettings& settings, long delay_ms, std::ostream& err,
                    host::InterruptSource& interrupts) {
    std::vector<Colours> pictures;
    pictures.reserve(frames.size());
    bool failed = false;
    for (const std::string& name : frames) {
        try {
            const LoadedPicture loaded = loadPicture(name, settings.input, interrupts);
            if (!settings.quiet) {
                err << loaded.warnings
                    << approximationNote(name, loaded.approximation, settings.input.colours.metric);
            }
            pictures.push_back(loaded.picture.colours);
        } catch (const ToolError& error) {
            err << fileMessage(name, error.what());
            failed = true;
        }
    }
    if (failed) {
        err << fileMessage(output, "not written, since a picture failed");
        return false;
    }
    try {
        writeOutput(output, animatedGif(pictures, {settings.scale, settings.transparent}, delay_ms),
                    true, interrupts);
    } catch (const ToolError& error) {
        err << fileMessage(output, error.what());
        return false;
    }
    return true;
}

}  // namespace picture_tools
