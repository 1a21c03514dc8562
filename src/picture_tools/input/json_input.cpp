// The two shapes, checked member by member.
#include "picture_tools/input/json_input.h"

#include "picture_tools/input/json_reader.h"

namespace picture_tools {

namespace {

// Checks parsed JSON against the two shapes the tools write, a 20 x 20 picture and a list of sheet
// frames, and converts it to their own types. Both readers go through parsed for the syntax, then
// look members up by name and take numbers through whole, so a missing member or a wrong type ends
// in a ToolError. Members they do not ask for are ignored.
constexpr std::string_view ourShape = R"({"width":20,"height":20,"pixels":[400 numbers]})";

JsonValue parsed(std::string_view text) {
    JsonRead read = readJson(text);
    if (!read.value) {
        throw ToolError("it is no valid JSON (" + read.error + ")");
    }
    return std::move(*read.value);
}

}  // namespace

Colours pictureFromJson(std::string_view text) {
    const JsonValue json = parsed(text);
    // member finds nothing in a value that is no object, so a top-level array or number is refused
    // by the same null check.
    const JsonValue* width = json.member("width");
    const JsonValue* height = json.member("height");
    const JsonValue* pixels = json.member("pixels");
    if (width == nullptr || height == nullptr || pixels == nullptr ||
        pixels->type != JsonValue::Type::array) {
        throw ToolError("it is JSON, but not a picture as zebo writes one (" +
                        std::string(ourShape) + ")");
    }
    const std::optional<long> w = width->whole(0, 1L << 30);
    const std::optional<long> h = height->whole(0, 1L << 30);
    // An empty optional also differs from pictureSide, so a width of "20" in quotes or 20.5 is
    // refused here too.
    if (w != pictureSide || h != pictureSide) {
        throw ToolError("it is a JSON picture whose width and height are not both 20");
    }
    // The count must be settled before the loop, which indexes items without a check of its own.
    if (pixels->items.size() != static_cast<std::size_t>(cellCount)) {
        throw ToolError("it is a JSON picture of " + std::to_string(pixels->items.size()) +
                        " pixels; a picture has 400");
    }
    Colours colours{};
    for (int cell = 0; cell < cellCount; ++cell) {
        const std::optional<long> colour =
            pixels->items[static_cast<std::size_t>(cell)].whole(0, 255);
        if (!colour) {
            // Positions are counted from 1 and row by row: cell 45 is reported as pixel 46, row 3,
            // column 6.
            throw ToolError("pixel " + std::to_string(cell + 1) + " (row " +
                            std::to_string(cell / pictureSide + 1) + ", column " +
                            std::to_string(cell % pictureSide + 1) +
                            ") of the JSON picture is no colour from 0 to 255");
        }
        colours[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(*colour);
    }
    return colours;
}

std::vector<SheetFrame> sheetFramesFromJson(std::string_view text) {
    const JsonValue json = parsed(text);
    if (json.type != JsonValue::Type::array) {
        throw ToolError(
            R"(it is JSON, but not a sheet's data as zebo sheet --data writes it ([{"filename":...,"frame":{"x":..,"y":..,"w":..,"h":..}}, ...]))");
    }
    std::vector<SheetFrame> frames;
    for (const JsonValue& item : json.items) {
        // An entry is added only once complete, so the size plus 1 is the number of the item being
        // read.
        const std::string which = "frame " + std::to_string(frames.size() + 1);
        const JsonValue* filename = item.member("filename");
        const JsonValue* frame = item.member("frame");
        if (filename == nullptr || filename->type != JsonValue::Type::string || frame == nullptr) {
            throw ToolError(which + " has no \"filename\" string and \"frame\" object");
        }
        SheetFrame entry;
        entry.filename = filename->text;
        // fields and names run in parallel; the order also matters to k < 2 below, which lets x
        // and y be 0 but wants w and h to be at least 1.
        long* fields[] = {&entry.place.x, &entry.place.y, &entry.place.width, &entry.place.height};
        const char* names[] = {"x", "y", "w", "h"};
        for (int k = 0; k < 4; ++k) {
            const JsonValue* field = frame->member(names[k]);
            const std::optional<long> value =
                field == nullptr ? std::nullopt : field->whole(k < 2 ? 0 : 1, 1L << 30);
            if (!value) {
                throw ToolError(which + " (" + entry.filename + "): \"" + names[k] + "\" is " +
                                (k < 2 ? "no whole number from 0" : "no whole number from 1"));
            }
            *fields[k] = *value;
        }
        frames.push_back(std::move(entry));
    }
    // An empty array passes the loop without a fault, so it needs its own refusal.
    if (frames.empty()) {
        throw ToolError("the sheet's data lists no frame");
    }
    return frames;
}

}  // namespace picture_tools
