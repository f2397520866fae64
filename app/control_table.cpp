/*
 * Holds the main window's controls as constant data and hands them out as a read-only span. Each
 * row is an aggregate filled by position, so a new ControlRow member belongs at the end with a
 * default, as with visible, or every row has to change. Coordinates are absolute, which means that
 * moving a field does not move the labels beside it. Each text field takes its text from
 * initialText with the Field of its own name, so name and Field must be changed together. Image2
 * and Image3 lie within Image1's rectangle and are the only rows marked invisible.
 */
#include "control_table.h"

#include "window_panels.h"

namespace unveil {

namespace {

using enum ControlKind;

// Labels, swatches and pictures carry this value; text fields, buttons and the radio group carry a
// real place in the Tab order. Those places run from 0 to 36 without a gap or a repeat, and they
// are independent of row order: Button2 near the end of the table has 0, Edit1 has 1 and Button4
// has 2. A control added in the middle of the order therefore means renumbering all those after
// it.
constexpr int noFocus = -1;

// Text fields start with the engine's initial texts.
constexpr ControlRow controls[] = {
    // Additive panel.
    {"Label8", Label, 37, 14, 118, 19, "推定された加法色", 16, noFocus},
    {"Shape1", Swatch, 50, 39, 90, 31, "", 0, noFocus},
    {"Label1", Label, 34, 76, 10, 19, "R", 16, noFocus},
    {"Label2", Label, 87, 76, 11, 19, "G", 16, noFocus},
    {"Label3", Label, 146, 76, 9, 19, "B", 16, noFocus},
    {"Edit1", TextField, 12, 101, 49, 27, initialText(Field::Edit1), 16, 1},
    {"Edit2", TextField, 67, 101, 49, 27, initialText(Field::Edit2), 16, 5},
    {"Edit3", TextField, 122, 101, 49, 27, initialText(Field::Edit3), 16, 6},
    {"Label5", Label, 12, 149, 179, 19, "推定された加法色の透明度", 16, noFocus},
    {"Edit4", TextField, 66, 174, 52, 27, initialText(Field::Edit4), 16, 4},
    {"Label4", Label, 124, 174, 16, 19, "%", 16, noFocus},
    {"Label9", Label, 73, 218, 10, 19, "R", 16, noFocus},
    {"Label10", Label, 126, 218, 11, 19, "G", 16, noFocus},
    {"Label11", Label, 185, 218, 9, 19, "B", 16, noFocus},
    {"Label12", Label, 15, 246, 30, 19, "max", 16, noFocus},
    {"Edit5", TextField, 51, 243, 50, 27, initialText(Field::Edit5), 16, 9},
    {"Edit6", TextField, 106, 243, 49, 27, initialText(Field::Edit6), 16, 10},
    {"Edit7", TextField, 161, 243, 49, 27, initialText(Field::Edit7), 16, 11},
    {"Label13", Label, 15, 279, 27, 19, "min", 16, noFocus},
    {"Edit10", TextField, 51, 276, 50, 27, initialText(Field::Edit10), 16, 12},
    {"Edit11", TextField, 106, 276, 49, 27, initialText(Field::Edit11), 16, 13},
    {"Edit12", TextField, 161, 276, 49, 27, initialText(Field::Edit12), 16, 14},
    {"Button3", Button, 23, 309, 187, 33, "白と黒に相当する色を自動で求める", 0, 8},
    {"Label14", Label, 46, 348, 138, 13, "手動で入力することもできる。", 0, noFocus},

    // Multiplicative panel.
    {"Label18", Label, 276, 14, 118, 19, "推定された乗法色", 16, noFocus},
    {"Shape2", Swatch, 289, 39, 90, 31, "", 0, noFocus},
    {"Label15", Label, 272, 76, 10, 19, "R", 16, noFocus},
    {"Label16", Label, 325, 76, 11, 19, "G", 16, noFocus},
    {"Label17", Label, 384, 76, 9, 19, "B", 16, noFocus},
    {"Edit8", TextField, 250, 101, 49, 27, initialText(Field::Edit8), 16, 17},
    {"Edit9", TextField, 305, 101, 49, 27, initialText(Field::Edit9), 16, 18},
    {"Edit13", TextField, 360, 101, 49, 27, initialText(Field::Edit13), 16, 19},
    {"Label26", Label, 250, 149, 179, 19, "推定された乗法色の透明度", 16, noFocus},
    {"Edit20", TextField, 304, 174, 52, 27, initialText(Field::Edit20), 16, 27},
    {"Label25", Label, 362, 174, 16, 19, "%", 16, noFocus},
    {"Label19", Label, 300, 218, 10, 19, "R", 16, noFocus},
    {"Label20", Label, 353, 218, 11, 19, "G", 16, noFocus},
    {"Label21", Label, 412, 218, 9, 19, "B", 16, noFocus},
    {"Label22", Label, 242, 246, 30, 19, "max", 16, noFocus},
    {"Edit14", TextField, 278, 243, 50, 27, initialText(Field::Edit14), 16, 21},
    {"Edit15", TextField, 333, 243, 49, 27, initialText(Field::Edit15), 16, 22},
    {"Edit16", TextField, 388, 243, 49, 27, initialText(Field::Edit16), 16, 23},
    {"Label23", Label, 242, 279, 27, 19, "min", 16, noFocus},
    {"Edit17", TextField, 278, 276, 50, 27, initialText(Field::Edit17), 16, 24},
    {"Edit18", TextField, 333, 276, 49, 27, initialText(Field::Edit18), 16, 25},
    {"Edit19", TextField, 388, 276, 49, 27, initialText(Field::Edit19), 16, 26},
    {"Button8", Button, 250, 309, 187, 33, "白と黒に相当する色を自動で求める", 0, 20},
    {"Label24", Label, 242, 348, 214, 13, "自分で測定して手動で入力することもできる。", 0, noFocus},

    // Gamma panel.
    {"Label27", Label, 135, 387, 10, 19, "R", 16, noFocus},
    {"Label28", Label, 225, 387, 11, 19, "G", 16, noFocus},
    {"Label29", Label, 320, 387, 9, 19, "B", 16, noFocus},
    {"Label30", Label, 39, 415, 53, 19, "ガンマ値", 16, noFocus},
    {"Edit21", TextField, 98, 412, 86, 27, initialText(Field::Edit21), 16, 28},
    {"Edit22", TextField, 188, 412, 86, 27, initialText(Field::Edit22), 16, 29},
    {"Edit23", TextField, 280, 412, 86, 27, initialText(Field::Edit23), 16, 30},
    {"Label31", Label, 31, 453, 64, 19, "最大輝度", 16, noFocus},
    {"Edit24", TextField, 98, 453, 86, 27, initialText(Field::Edit24), 16, 31},
    {"Edit25", TextField, 188, 453, 86, 27, initialText(Field::Edit25), 16, 32},
    {"Edit26", TextField, 280, 453, 86, 27, initialText(Field::Edit26), 16, 33},
    {"Label32", Label, 31, 486, 104, 19, "（値255の輝度）", 16, noFocus},

    // Inversion buttons; which pair is enabled follows RadioGroup1.
    {"Button6", Button, 29, 519, 176, 41, "加法変換の逆演算実行", 0, 15},
    {"Button7", Button, 231, 519, 178, 42, "乗法変換の逆演算実行", 0, 16},
    {"Button9", Button, 29, 566, 177, 43, "sRGBで加法変換の逆演算", 0, 34},
    {"Button10", Button, 231, 567, 178, 42, "sRGBで乗法変換の逆演算", 0, 35},

    // File buttons and the gamma switch.
    {"Button2", Button, 46, 633, 176, 33, "画像ファイルの読み込み", 12, 0},
    {"Label7", Label, 81, 672, 107, 13, "JPEGファイルのみです。", 0, noFocus},
    {"RadioGroup1", RadioGroup, 252, 633, 185, 105, "ガンマ値の選択", 0, 36},
    {"Button5", Button, 46, 703, 176, 33, "元の画像に戻す", 0, 7},
    {"Button1", Button, 46, 761, 178, 34, "変換後の画像を名前を付けて保存", 0, 3},
    {"Label6", Label, 82, 798, 107, 13, "JPEGファイルのみです。", 0, noFocus},
    {"Button4", Button, 45, 835, 179, 33, "close", 13, 2},

    // Pictures: Image1 is on display, Image2 and Image3 are slots only.
    {"Image1", Picture, 464, 8, 1169, 825, "", 0, noFocus},
    {"Image2", Picture, 1119, 111, 105, 105, "", 0, noFocus, false},
    {"Image3", Picture, 1119, 252, 105, 105, "", 0, noFocus, false},
};

}  // namespace

// The span refers to the constant array itself, which has static storage, so it stays valid for
// the whole run and callers need not copy it. The same goes for the names and texts in the rows: a
// constexpr array can only hold pointers to static data, which also requires initialText to be
// usable at compile time. The span's length follows the number of rows, so adding one needs no
// count to be updated here.
std::span<const ControlRow> controlTable() {
  return controls;
}

}  // namespace unveil
