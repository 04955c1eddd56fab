// The display command of kantiqo-inspect: runs the display tick over lyric tables (as the karaoke
// command prints them) for a list of reported positions and prints what it drew, in order.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "player/playback/display_tick.h"
#include "player/playback/row_layout.h"
#include "player/settings/cp1251.h"
#include "player/settings/utf8.h"
#include "tools/kantiqo-inspect/command.h"
#include "tools/kantiqo-inspect/json_reader.h"
#include "tools/kantiqo-inspect/json_value.h"

namespace melodrix::inspect {
namespace {

using playback::DisplayTick;
using playback::DisplayTickHost;
using playback::LyricScreen;

// Nothing is drawn: the walk is what the command prints.
class NullScreen : public LyricScreen {
public:
    // Every text measures zero, so positions worked out from widths mean nothing here. None of the
    // printed ops contains a coordinate.
    std::int32_t textWidth(std::u32string_view) const override { return 0; }
    void repaintBackground(const playback::Rect&) override {}
    void printText(playback::Point, std::u32string_view, playback::Colour) override {}
    void drawCountdownStep(int, playback::Point) override {}
    void showPreparedBackground() override {}
};

struct Tables {
    lyrics::LyricEventTable events;
    lyrics::LyricRowTable rows;
};

// The result points into node, so the parsed tree has to outlive it. A key that is present with a
// null value counts as found.
const JsonNode& member(const JsonNode& node, std::string_view key) {
    const JsonNode* found = node.find(key);
    if (found == nullptr) {
        throw UsageError{"tables: missing \"" + std::string(key) + "\""};
    }
    return *found;
}

// A missing key and a null both give nullopt, while a value of another type is an error. The clamp
// comes before the rounding because a double outside the range of int cannot be converted safely:
// 3000000000 ends up as 2147483647.
std::optional<int> integerCell(const JsonNode& node, std::string_view key) {
    const JsonNode* cell = node.find(key);
    if (cell == nullptr || cell->kind == JsonNode::Kind::Null) {
        return std::nullopt;
    }
    if (cell->kind != JsonNode::Kind::Number) {
        throw UsageError{"tables: \"" + std::string(key) + "\" is not a number"};
    }
    const double limit = std::numeric_limits<int>::max();
    return playback::roundHalfEven(std::clamp(cell->number, -limit, limit));
}

// Syntax errors are turned into UsageError, so broken JSON and missing members reach the caller as
// the same type. Row numbers in events are not compared with the number of rows.
Tables readTables(const std::string& path) {
    const auto bytes = readInput(path);
    JsonNode root;
    try {
        root =
            parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const JsonSyntaxError& e) {
        throw UsageError{"tables: " + e.message};
    }
    Tables t;
    for (const auto& row : member(root, "rows").items) {
        t.rows.appendRow().text = member(row, "text").string;
    }
    for (const auto& e : member(root, "events").items) {
        const JsonNode& time = member(e, "time");
        // Unlike the other cells, time may not be null: an event without a time is refused.
        if (time.kind != JsonNode::Kind::Number) {
            throw UsageError{"tables: an event time is not a number"};
        }
        // append yields the handle by which event finds the new entry. A missing kind counts as 0,
        // whereas row and fill stay empty when they are absent.
        auto& added =
            t.events.event(t.events.append(integerCell(e, "kind").value_or(0), time.number));
        added.row = integerCell(e, "row");
        added.fill = integerCell(e, "fill");
    }
    return t;
}

// The whole word has to be a number: "12x" leaves used at 2 of 3 and is refused. A value that fits
// long long but not 32 bits is clamped, so 3000000000 becomes 2147483647; one too large even for
// long long makes stoll throw and is reported as a bad position.
std::int32_t parsePosition(const std::string& word) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size()) {
        throw UsageError{"bad position \"" + word + "\""};
    }
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// "P1,P2,..." or "@FILE" holding the same list (white space around the numbers is allowed).
std::vector<std::int32_t> readPositions(const std::string& option) {
    std::string list = option;
    if (!option.empty() && option.front() == '@') {
        const auto bytes = readInput(option.substr(1));
        list.assign(bytes.begin(), bytes.end());
    }
    std::vector<std::int32_t> positions;
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) {
        const auto first = word.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) {
            // Blank text is accepted only as the entire list, for example a file holding just a
            // newline. In "5,,7" the stream is not yet at its end, and in "5, " a position has
            // already been stored, so both throw.
            if (in.eof() && positions.empty()) {
                break;  // an empty list
            }
            throw UsageError{"empty position in the list"};
        }
        const auto last = word.find_last_not_of(" \t\r\n");
        positions.push_back(parsePosition(word.substr(first, last - first + 1)));
    }
    return positions;
}

// Records the callbacks of the display in the order they arrive, each stamped with position. The
// caller has to set position before each tick; anything reported during start carries 0.
class TraceHost : public DisplayTickHost {
public:
    // Besides recording the op, this clears the flag that the loop in tick tests, which ends the
    // run.
    void stopStatusUpdates() override {
        ops.push_back(JsonObject{{"op", "stop"}, {"pos", position}});
        updatesOn = false;
    }
    void pageTurned() override { ops.push_back(JsonObject{{"op", "turn"}, {"pos", position}}); }
    void pageDrawn(std::optional<int> first, const std::vector<lyrics::LyricText>& texts) override {
        JsonArray slots;
        // One entry for each text passed in, empty ones included, so an index in the output is the
        // index in texts.
        for (const auto& text : texts) slots.push_back(settings::toUtf8(text));
        ops.push_back(JsonObject{
            {"op", "page"}, {"first", first}, {"texts", std::move(slots)}, {"pos", position}});
    }
    void rowFilled(int slot, std::optional<int> row, std::u32string_view text) override {
        ops.push_back(JsonObject{{"op", "fill"},
                                 {"slot", slot},
                                 {"row", row},
                                 {"text", settings::toUtf8(text)},
                                 {"pos", position}});
    }
    void countdownDrawn(int step) override {
        ops.push_back(JsonObject{{"op", "countdown"}, {"step", step}, {"pos", position}});
    }

    std::int32_t position = 0;
    bool updatesOn = true;
    JsonArray ops;
};

int tick(const Arguments& args, std::ostream& out) {
    const Tables tables = readTables(args.option("tables"));

    const std::string& rowsWord = args.option("rows");
    // Only a single character can pass: "3" gives 3, "12" gives -1, and a letter such as "a" gives
    // 49, which the range test refuses. 0 is let through as a setting of its own, while 1 is not.
    const int rowsSetting = rowsWord.size() == 1 ? rowsWord[0] - '0' : -1;
    if (rowsSetting != 0 && (rowsSetting < 2 || rowsSetting > playback::kMaxRowsOnScreen)) {
        throw UsageError{"--rows takes 0 or 2 to 5"};
    }
    const std::string& letterWord = args.option("letter-fill");
    if (letterWord != "0" && letterWord != "1") {
        throw UsageError{"--letter-fill takes 0 or 1"};
    }
    const auto positions = readPositions(args.option("positions"));

    NullScreen screen;
    playback::ScreenRows rows;
    rows.rowsOnScreen = playback::rowsOnScreen(rowsSetting);
    TraceHost host;
    DisplayTick display(screen, rows, host);
    // The display receives pointers to tables, which is declared earlier in this function and so
    // is destroyed after it. Tables and settings are both in place before start.
    display.setTables(&tables.events, &tables.rows);
    playback::TickSettings settings;
    settings.letterFill = letterWord == "1";
    display.setSettings(settings);
    display.start();

    // A song without a timeline gets no position reports at all.
    host.updatesOn = tables.events.count() > 0;
    // Positions go in as listed, without sorting, so a jump backwards can be traced as well.
    for (const auto p : positions) {
        // Tested before each position: if the second of five brings a stop, that tick still
        // finishes and the other three are never sent.
        if (!host.updatesOn) {
            break;
        }
        // Set before the tick, because the callbacks made during it copy this value into their
        // ops.
        host.position = p;
        display.tick(p);
    }
    JsonValue(JsonObject{{"ops", std::move(host.ops)}}).write(out);
    return 0;
}

}  // namespace

CommandGroup tickCommands() {
    return {{"tick", "--tables JSON --rows N --letter-fill 0|1 --positions P1,P2,...|@FILE", tick}};
}

}  // namespace melodrix::inspect
