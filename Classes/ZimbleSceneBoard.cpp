// Setting the board from a text description (scripts and fixture boards).
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ZimbleHead.h"
#include "Classes/ZimbleScene.h"
#include "engine/scene/sprite_batch_node.h"

namespace {

// Reads a board from text and puts its pieces in place of those in the scene. parseBoard turns
// eight rows of eight cells into an array of BoardCell, and plainPiece makes a resting piece from
// each entry. checkBoard stops after the parsing; setBoard parses everything before it touches the
// grid, so malformed text leaves the old board as it was.
struct BoardCell {
    int type = 0;
    // -1 marks a plain piece.
    int specialType = -1;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline drops an empty last part, so it is added back: "1,2," gives three parts, and a row
    // with a stray comma at its end fails the count. Empty text gives no parts.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// Accepts "g" for golden, a digit from 1 to 7, or b or c before such a digit: "b3" gives type 3
// with special 101. A lone "b" fails the digit test, and out is then left untouched.
bool parseCell(const std::string& cell, BoardCell& out) {
    if (cell == "g") {
        out = {103, 103};
        return true;
    }
    std::string digit = cell;
    int special = -1;
    if (cell.size() == 2 && (cell[0] == 'b' || cell[0] == 'c')) {
        special = cell[0] == 'b' ? 101 : 102;
        digit = cell.substr(1);
    }
    if (digit.size() != 1 || digit[0] < '1' || digit[0] > '7') return false;
    out = {digit[0] - '0', special};
    return true;
}

// Reads a text board into cells[column][row]; false with `error` set when it is malformed.
bool parseBoard(const std::string& rows, BoardCell (&cells)[8][8], std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<std::string> lines = split(rows, '/');
    if (lines.size() != 8) return fail("a board needs 8 rows separated by '/'");
    for (int line = 0; line < 8; ++line) {
        // The text starts with the top row, so its first line fills row 7 and its last row 0.
        int r = 7 - line;
        std::vector<std::string> parts = split(lines[line], ',');
        if (parts.size() != 8) {
            return fail("row " + std::to_string(r) + " needs 8 cells separated by ','");
        }
        for (int c = 0; c < 8; ++c) {
            if (!parseCell(parts[c], cells[c][r])) {
                return fail("bad cell '" + parts[c] + "' at column " + std::to_string(c) +
                            ", row " + std::to_string(r));
            }
        }
    }
    return true;
}

// A piece of `wanted` resting in cell (c, r) with its face and no badge. Made without the
// badge draws of createHead, so that setting a board leaves the random draws of the game as
// they were. Null when the frame is missing.
eng::RefPtr<ZimbleHead> plainPiece(ZimbleScene* scene, const BoardCell& wanted, int c, int r) {
    auto piece = ZimbleHead::createWithSpriteFrameName(std::to_string(wanted.type) + ".png");
    if (!piece) return nullptr;
    piece->scene = scene;
    piece->fast = scene->fastItem;
    piece->type = wanted.type;
    piece->specialType = wanted.specialType;
    piece->touchState = 1;
    piece->moveState = 0;
    piece->exchangeHead = nullptr;
    piece->addItem();
    piece->addSpecialLook();
    // Cells are 40 units apart: column 3, row 2 lies 120 right of and 80 above the starting point.
    piece->homePosition = scene->startingPoint() + eng::Vec2(40.0f * c, 40.0f * r);
    piece->setPosition(piece->homePosition);
    piece->coor = ZimbleCoor::create(c, r);
    return piece;
}

}  // namespace

bool ZimbleScene::checkBoard(const std::string& rows, std::string* error) {
    BoardCell cells[8][8];
    return parseBoard(rows, cells, error);
}

bool ZimbleScene::setBoard(const std::string& rows, std::string* error) {
    BoardCell cells[8][8];
    if (!parseBoard(rows, cells, error)) return false;
    // Cleared before the pieces go, so that the focus cannot point at a freed one.
    focusedHead = nullptr;
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            // The pieces leave without removeHead, so replacing a board awards nothing.
            if (heads[c][r]) heads[c][r]->removeFromParentAndCleanup(true);
            heads[c][r] = nullptr;
        }
    }
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            auto piece = plainPiece(this, cells[c][r], c, r);
            // The cell stays null when the piece has no frame, and dropHead later treats it as
            // empty.
            if (!piece) continue;
            heads[c][r] = piece.get();
            if (pieceBatch) {
                pieceBatch->addChild(piece.get(), 0);
            } else {
                addChild(piece.get(), -102);
            }
        }
    }
    return true;
}
