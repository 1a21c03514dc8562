// Reading the frames, then the one write of the whole GIF.
#include "picture_tools/commands/animation.h"

#include "picture_tools/files/output_file.h"
#include "picture_tools/output/gif_output.h"

namespace picture_tools {

// Loads all the frames, then builds the GIF in memory and writes it in one go. A ToolError from
// building or writing is reported under the output's name and gives false.
bool writeAnimation(const std::vector<std::string>& frames, const std::string& output,
                    const ConvertSettings& settings, long delay_ms, std::ostream& err,
                    host::InterruptSource& interrupts) {
    const std::optional<std::vector<Colours>> pictures =
        loadAllPictures(frames, output, settings.input, settings.quiet, err, interrupts);
    // loadAllPictures has already told err which frames failed.
    if (!pictures) {
        return false;
    }
    try {
        // The true stands where storePicture passes settings.durable, so that setting is not
        // consulted here.
        writeOutput(output,
                    animatedGif(*pictures, {settings.scale, settings.transparent}, delay_ms), true,
                    interrupts);
    } catch (const ToolError& error) {
        err << fileMessage(output, error.what());
        return false;
    }
    return true;
}

}  // namespace picture_tools
