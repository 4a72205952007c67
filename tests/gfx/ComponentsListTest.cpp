#include "gfx/Components.h"

#include "core/MyIni.h"
#include "core/MyStrings.h"
#include "core/MyTimer.h"
#include "gfx/Form.h"
#include "platform/HeadlessWindowBackend.h"
#include "tests/gfx/HeadlessGfx.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/PackBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace components_list_test {

namespace {

// The list font: characters 33..126 are 5 pixels wide and 12 high, the space 5. Each
// glyph's first column is empty, its other pixels hold Mark plus the character, so a
// pixel tells which character of which font was drawn there.
constexpr int kAdvance = 5, kHeight = 12;
constexpr std::uint32_t kListMark = 0x100000, kFont7Mark = 0x200000, kHeadMark = 0x300000;

TMyfont* TestFont(const std::string& name, int advance, int height, std::uint32_t mark) {
    if (TMyfont* f = EnsureFonts().FindFont(name)) return f;
    std::map<unsigned char, int> advances;
    for (int c = 33; c <= 126; ++c) advances[static_cast<unsigned char>(c)] = advance;
    const int width = 94 * advance;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int c = 33; c <= 126; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 1; x < advance; ++x)
                pixels[static_cast<std::size_t>(y * width + (c - 33) * advance + x)] = mark + std::uint32_t(c);
    EnsureFonts().Add(TMyfont::FromEntry(name, width, height, test::F32Body(advance, advances, pixels)));
    return EnsureFonts().FindFont(name);
}

constexpr std::uint32_t kIconPixel = 0x00445566;

// Lists on the painter of a headless form at (100, 50), with the layout below, the
// scroll bar pictures (10 x 10 buttons, an 8 x 6 thumb) and two 6 x 6 icons.
class ListTest : public test::HeadlessGfx {
protected:
    ListTest() {
        font = TestFont("listfont", kAdvance, kHeight, kListMark);
        TestFont("font7", 3, kHeight, kFont7Mark);
        TestFont("headfont", 4, 8, kHeadMark);
        TestFont("flatfont", 2, 0, kListMark);
        const std::string ini =
            "[List]\r\n"
            "Users=listfont,10,20,100,0,255,TRUE,up\r\n"
            "Userscolwidths=100,50\r\n"
            "Table=listfont,0,0,120,20,0,,FALSE,,Grid\r\n"
            "Tablecolwidths=60,60\r\n"
            "Tablehead=headfont,65280,0\r\n"
            "Chat=listfont,0,0,100,10\r\n"
            "Chatcolwidths=150\r\n"
            "Bare=listfont\r\n"
            "Flat=flatfont,0,0,50,0\r\n"
            "Upside=listfont,0,0,50,-4,0,,DOWN\r\n";
        layout = TInifile::CreateFromStream(test::ToBytes(ini));
        language = TInifile::CreateFromStream(test::ToBytes("[List]\r\nTablehead=Name,Seats\r\n"));
        LayoutFile = layout.get();
        LanguageFile = language.get();
        // The arrow buttons' click sounds are not in these packs.
        SoundEnabled = false;
        std::vector<Picture> pictures{Solid("icon1.r32", 6, 6, kIconPixel), Solid("icon2.r32", 6, 6, 0x00112233)};
        for (const std::string prefix : {"List", "Grid"}) {
            pictures.push_back(Solid(prefix + "upon.r32", 10, 10, 0x00880000));
            pictures.push_back(Solid(prefix + "upof.r32", 10, 10, 0x00990000));
            pictures.push_back(Solid(prefix + "doon.r32", 10, 10, 0x00AA0000));
            pictures.push_back(Solid(prefix + "doof.r32", 10, 10, 0x00BB0000));
            pictures.push_back(Solid(prefix + "bar.r32", 8, 6, 0x00CC0000));
        }
        OpenPictures("list.pac", pictures);
        form = NewForm(100, 50, 400, 300);
        painter = NewPainter(form);
        form->Show();
    }
    ~ListTest() override {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) FreeObject(*it);
        LayoutFile = nullptr;
        LanguageFile = nullptr;
        SoundEnabled = true;
    }

    TMultilist* NewList(const std::string& key, std::int32_t cols, bool show = true) {
        auto* list = new TMultilist(painter, cols, "List", key);
        owned.push_back(list);
        if (show) list->Show();
        return list;
    }
    TScrollbar* NewBar(std::int32_t height) {
        auto* bar = new TScrollbar(painter, 0, 0, height, {}, "List");
        owned.push_back(bar);
        bar->Show();
        return bar;
    }
    // One row of one-column texts.
    static void AddRows(TMultilist* list, std::initializer_list<std::string> texts) {
        for (const std::string& t : texts) list->AddCell(t);
    }
    static void AddNumbered(TMultilist* list, int count) {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < list->ColCount(); ++c) list->AddCell("r" + std::to_string(i));
    }
    bool Mouse(TMouseEventKind kind, TShiftState shift, std::int32_t x, std::int32_t y, std::int32_t wheel = 0) {
        bool handled = false;
        TMygfx::DispatchMouse(painter, shift, wheel, x, y, handled, kind);
        return handled;
    }
    // Moves the clock of the timers on in 20 ms steps, one tick each.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Advance(20);
    }
    static std::uint32_t At(TMultilist* list, int x, int y) { return list->Bitmap()->Pixel(x, y); }

    TMyfont* font = nullptr;
    std::unique_ptr<TInifile> layout;
    std::unique_ptr<TInifile> language;
    TForm* form = nullptr;
    TPaint* painter = nullptr;
    std::vector<TMygfx*> owned;
};

// ---- Layout ------------------------------------------------------------------------------

TEST_F(ListTest, LayoutGivesRowsColumnsHeaderAndScrollBar) {
    TMultilist* users = NewList("Users", 2, false);
    // Row height 0 with a bar style: the font's 12 and 4 more.
    EXPECT_EQ(16, users->RowHeight());
    EXPECT_EQ(6, users->VisibleRows());
    EXPECT_EQ(0, users->HeadHeight());
    EXPECT_EQ(0, users->BodyTop());
    EXPECT_EQ(100, users->BodyHeight());
    EXPECT_EQ(150, users->Width());
    EXPECT_EQ(100, users->Height());
    EXPECT_EQ(2, users->ColumnLeft(0));
    EXPECT_EQ(98, users->ColumnWidth(0));
    EXPECT_EQ(102, users->ColumnLeft(1));
    EXPECT_EQ(46, users->ColumnWidth(1));
    EXPECT_EQ(10, users->Left());
    EXPECT_EQ(20, users->Top());
    EXPECT_EQ(font, users->Font());
    EXPECT_EQ(1, users->HoverSlide());
    EXPECT_EQ(255u, users->BarColour());
    EXPECT_EQ("UP", users->BarStyle());
    ASSERT_NE(nullptr, users->BarBitmap());
    EXPECT_EQ(150, users->BarBitmap()->Width());
    EXPECT_EQ(16, users->BarBitmap()->Height());
    EXPECT_EQ(150, users->Bitmap()->Width());
    EXPECT_TRUE(users->Selectable);
    EXPECT_FALSE(users->FollowNew);
    EXPECT_EQ(-1, users->BarRow());
    TScrollbar* bar = users->ScrollBar();
    EXPECT_EQ(10 + 150 + 4, bar->Left());
    EXPECT_EQ(20, bar->Top());
    EXPECT_EQ(100, bar->Height());
    EXPECT_EQ(10, bar->Width());
    EXPECT_EQ(6, bar->PageStep);
    EXPECT_EQ(painter, bar->Parent());

    TMultilist* table = NewList("Table", 2, false);
    // Head height 0: the head font's 8 and 5.
    EXPECT_EQ(13, table->HeadHeight());
    EXPECT_EQ(13, table->BodyTop());
    EXPECT_EQ(107, table->BodyHeight());
    EXPECT_EQ(20, table->RowHeight());
    EXPECT_EQ(5, table->VisibleRows());
    EXPECT_EQ(0x00FF00u, table->HeadColour());
    EXPECT_EQ(TestFont("headfont", 4, 8, kHeadMark), table->HeadFont());
    EXPECT_EQ(nullptr, table->BarBitmap());
    EXPECT_EQ("Name", table->Grid().Cell(0, 0));
    EXPECT_EQ("Seats", table->Grid().Cell(1, 0));
    EXPECT_EQ(1, table->Grid().FixedRows());
    EXPECT_EQ(13, table->ScrollBar()->Top());
    EXPECT_EQ(107, table->ScrollBar()->Height());

    TMultilist* bare = NewList("Bare", 3, false);
    EXPECT_EQ(10, bare->RowHeight());
    EXPECT_EQ(100, bare->Height());
    EXPECT_EQ(30, bare->Width());
    EXPECT_EQ(8, bare->ColumnWidth(0));
    EXPECT_EQ(6, bare->ColumnWidth(2));
    EXPECT_EQ(10, bare->VisibleRows());
    EXPECT_EQ(nullptr, bare->BarBitmap());
    // Row height 0 without a bar style is the font's alone.
    TMultilist* chat = NewList("Chat", 1, false);
    EXPECT_EQ(10, chat->RowHeight());
    TMultilist* flat = new TMultilist(painter, 1, "List", "Flat");
    owned.push_back(flat);
    EXPECT_EQ(0, flat->RowHeight());
}

// ---- Rows, cells and sorting ---------------------------------------------------------------

TEST_F(ListTest, RowsAreBuiltCellByCellAndSortedStablyWithoutCase) {
    TMultilist* list = NewList("Table", 2);
    EXPECT_EQ(-1, list->AddCell("x"));
    EXPECT_EQ(1, list->CellsInRow());
    EXPECT_EQ(0, list->AddCell("1"));
    EXPECT_EQ(0, list->CellsInRow());
    list->Clear();
    list->SetSortColumn(1);
    struct Step {
        std::string text;
        std::int32_t index;
    };
    for (const Step& s : {Step{"b", 0}, Step{"a", 0}, Step{"c", 2}, Step{"B", 2}, Step{"A", 1}}) {
        SCOPED_TRACE(s.text);
        list->AddCell(s.text);
        EXPECT_EQ(s.index, list->AddCell(s.text + "2"));
    }
    std::vector<std::string> order;
    for (int r = 0; r < list->RowCount(); ++r) order.push_back(list->GetCell(0, r));
    EXPECT_EQ((std::vector<std::string>{"a", "A", "b", "B", "c"}), order);
    EXPECT_EQ("B2", list->GetCell(1, 3));
    EXPECT_EQ("", list->GetCell(0, 5));
    EXPECT_EQ(3, list->FindRow(0, "B"));
    EXPECT_EQ(-1, list->FindRow(0, "d"));

    // Sorting by another column takes every row out and adds it again.
    list->SetCellData(0, 0, this);
    list->SetSortColumn(2);
    order.clear();
    for (int r = 0; r < list->RowCount(); ++r) order.push_back(list->GetCell(1, r));
    EXPECT_EQ((std::vector<std::string>{"a2", "A2", "b2", "B2", "c2"}), order);
    EXPECT_EQ(nullptr, list->GetCellData(0, 0));
    EXPECT_EQ(0, list->ScrollOffset());
}

// Thousands of rows put in and taken out anywhere, as a logon burst does to the user list:
// the list keeps the order and the cell objects of a plain sorted model of the same rows,
// across the blocks its store splits into and merges away.
TEST_F(ListTest, ManyRowsInAndOutKeepTheOrderAndTheirCellObjects) {
    TMultilist* list = NewList("Users", 2);
    list->SetSortColumn(1);
    std::mt19937 r(20261217);
    std::vector<std::pair<std::string, std::intptr_t>> model;  // lower-case order, stable
    const auto lower = [](std::string s) {
        for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        return s;
    };
    std::intptr_t next = 1;
    for (int step = 0; step < 3000; ++step) {
        if (model.empty() || r() % 4 != 0) {
            std::string name = (r() % 2 ? "P" : "p") + std::to_string(r() % 700);
            (void)list->AddCell(name);
            const std::int32_t row = list->AddCell("x");
            list->SetCellData(0, row, reinterpret_cast<void*>(next));
            const auto at = std::upper_bound(model.begin(), model.end(), lower(name),
                                             [&](const std::string& key, const auto& e) { return key < lower(e.first); });
            ASSERT_EQ(row, at - model.begin()) << name;
            model.insert(at, {name, next++});
        } else {
            const auto row = static_cast<std::int32_t>(r() % model.size());
            list->DeleteRow(row);
            model.erase(model.begin() + row);
        }
    }
    ASSERT_EQ(static_cast<std::int32_t>(model.size()), list->RowCount());
    for (std::int32_t row = 0; row < list->RowCount(); ++row) {
        ASSERT_EQ(model[std::size_t(row)].first, list->GetCell(0, row)) << row;
        ASSERT_EQ(reinterpret_cast<void*>(model[std::size_t(row)].second), list->GetCellData(0, row)) << row;
    }
    list->Clear();
    EXPECT_EQ(0, list->RowCount());
    (void)list->AddCell("again");
    EXPECT_EQ(0, list->AddCell("x"));
}

TEST_F(ListTest, CellObjectsAndTextsTakeOnlyRowsThatExist) {
    TMultilist* list = NewList("Users", 2);
    AddNumbered(list, 2);
    int data = 0;
    list->SetCellData(1, 1, &data);
    EXPECT_EQ(&data, list->GetCellData(1, 1));
    EXPECT_EQ(&data, list->GetCellObj(1, 1)->Data);
    list->SetCellData(1, 2, &data);
    list->SetCellData(1, -1, &data);
    EXPECT_EQ(nullptr, list->GetCellData(1, 2));
    TMyfont* font7 = EnsureFonts().FindFont("font7");
    list->SetCellFont(0, 0, font7);
    EXPECT_EQ(font7, list->GetCellObj(0, 0)->Font);
    list->SetCell(0, 1, "changed");
    list->SetCell(0, 5, "ignored");
    EXPECT_EQ("changed", list->GetCell(0, 1));
    EXPECT_EQ(2, list->RowCount());
    // The cell in font 7 is drawn in it: 'r' at x 2 is font 7's.
    EXPECT_EQ(kFont7Mark + 'r', At(list, 3, 2));
}

TEST_F(ListTest, PlainCellTextDropsEveryKindOfMarkup) {
    TMultilist* list = NewList("Chat", 1);
    struct Case {
        std::string raw, plain;
    };
    const std::string sw7 = FontMarkup::FontSwitch(7), back = FontMarkup::FontSwitch(255);
    const Case cases[] = {
        {"plain", "plain"},
        {"\x01\x02" "Bob", "Bob"},
        {"\x01\xFF" "a" + sw7 + "b" + back + "c", "abc"},
        {"Hi " + FontMarkup::FontSwitch(99) + "\"#" + back + "you", "Hi you"},
        {"x" + FontMarkup::PixelSkip(12) + "y", "xy"},
        {"cut\x01", "cut"},
        {"cut\x01\xFC", "cut"},
        {"open\x01\xFD" "123", "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        list->AddCell(c.raw);
        EXPECT_EQ(c.plain, list->GetCellText(0, list->RowCount() - 1));
    }
}

// ---- Selection ---------------------------------------------------------------------------

TEST_F(ListTest, SelectionBarFollowsTheSelectedRow) {
    TMultilist* list = NewList("Users", 2);
    int changes = 0;
    list->OnChange = [&](TMyObject*) { ++changes; };
    AddNumbered(list, 10);
    const std::uint32_t inside = ColorToPixel(255), light = ColorToPixel(LightenColor(255, 180)),
                        dark = ColorToPixel(DarkenColor(255, 180));
    // Row 0 is selected from the start and shows the bar, edges included.
    EXPECT_EQ(inside, At(list, 60, 8));
    EXPECT_EQ(light, At(list, 0, 5));
    EXPECT_EQ(light, At(list, 60, 0));
    EXPECT_EQ(dark, At(list, 60, 15));
    EXPECT_EQ(dark, At(list, 149, 5));
    EXPECT_EQ(0u, At(list, 60, 16 + 8));
    list->SetSelected(1);
    EXPECT_EQ(1, changes);
    EXPECT_EQ(1, list->BarRow());
    EXPECT_EQ(0u, At(list, 60, 8));
    EXPECT_EQ(inside, At(list, 60, 16 + 8));
    // Text is drawn over the bar.
    EXPECT_EQ(kListMark + 'r', At(list, 3, 16 + 2));
    EXPECT_EQ(1, list->ScrollBar()->Position());
    EXPECT_EQ(10, list->ScrollBar()->Count());
    // Clamped; unchanged fires nothing.
    list->SetSelected(1);
    EXPECT_EQ(1, changes);
    list->SetSelected(-5);
    EXPECT_EQ(0, list->Selected());
    // A row below the view scrolls it so that the row is the last one shown.
    list->SetSelected(99);
    EXPECT_EQ(9, list->Selected());
    EXPECT_EQ(4, list->FirstVisible());
    // A style that is no bar draws the selected row like the others.
    TMultilist* table = NewList("Table", 2);
    AddNumbered(table, 2);
    EXPECT_EQ(0u, table->Bitmap()->Pixel(40, 13 + 10));
}

// The scroll bar stands beside a list only while its rows do not all fit: a list of four
// names has none, the row that overflows the view brings it, the row deleted again takes it
// away; a list told to show no bar never does, and a hidden list hides its bar.
TEST_F(ListTest, TheScrollBarShowsOnlyWhileTheRowsOverflowTheView) {
    TMultilist* list = NewList("Users", 2);
    ASSERT_EQ(6, list->VisibleRows());
    AddNumbered(list, 4);
    EXPECT_FALSE(list->ScrollBar()->IsShowing());
    AddNumbered(list, 2);
    EXPECT_FALSE(list->ScrollBar()->IsShowing()) << "six rows fit six places";
    AddNumbered(list, 1);
    EXPECT_TRUE(list->ScrollBar()->IsShowing());
    list->Hide();
    EXPECT_FALSE(list->ScrollBar()->IsShowing());
    list->Show();
    EXPECT_TRUE(list->ScrollBar()->IsShowing());
    list->DeleteRow(0);
    EXPECT_FALSE(list->ScrollBar()->IsShowing());
    TMultilist* bare = NewList("Users", 2, false);
    bare->ShowScrollbar = false;
    bare->Show();
    AddNumbered(bare, 9);
    EXPECT_FALSE(bare->ScrollBar()->IsShowing());
}

// The bar marks a row that is there: an empty list shows none, the first row brings it, and
// it goes with the last row.
TEST_F(ListTest, AnEmptyListShowsNoSelectionBar) {
    TMultilist* list = NewList("Users", 2);
    const std::uint32_t inside = ColorToPixel(255);
    EXPECT_EQ(0u, At(list, 60, 8));
    AddNumbered(list, 1);
    EXPECT_EQ(inside, At(list, 60, 8));
    list->DeleteRow(0);
    EXPECT_EQ(0, list->RowCount());
    EXPECT_EQ(0u, At(list, 60, 8));
}

TEST_F(ListTest, ClicksSelectRowsAndRightClickCopiesThePlainName) {
    TMultilist* list = NewList("Users", 2);
    int clicks = 0;
    TMygfx* sender = nullptr;
    list->OnMouseDown = [&](TMygfx* s, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, bool, bool&) {
        ++clicks;
        sender = s;
    };
    list->AddCell("\x01\x02" "Ann");
    list->AddCell("x");
    list->AddCell("\x01\x01" + FontMarkup::FontSwitch(7) + "Bob" + FontMarkup::FontSwitch(255));
    list->AddCell("y");
    // Row 1 lies at y 16..31 of the list, the list at (10, 20) of the painter.
    EXPECT_FALSE(Mouse(TMouseEventKind::Down, ssRight, 10 + 40, 20 + 20));
    EXPECT_EQ(1, list->Selected());
    EXPECT_EQ("\"Bob\"", windows.clipboardText());
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(list, sender);
    Mouse(TMouseEventKind::Down, ssLeft, 10 + 40, 20 + 5);
    EXPECT_EQ(0, list->Selected());
    EXPECT_EQ(2, clicks);
    EXPECT_EQ("\"Bob\"", windows.clipboardText());
    // Below the last row, and on a list that is not selectable, a press does nothing.
    Mouse(TMouseEventKind::Down, ssRight, 10 + 40, 20 + 50);
    list->Selectable = false;
    Mouse(TMouseEventKind::Down, ssLeft, 10 + 40, 20 + 20);
    EXPECT_EQ(2, clicks);
    EXPECT_EQ(0, list->Selected());
    // The wheel over the list moves the selection.
    list->Selectable = true;
    EXPECT_TRUE(Mouse(TMouseEventKind::Wheel, 0, 10 + 40, 20 + 5, -1));
    EXPECT_EQ(1, list->Selected());
}

// ---- Scrolling ---------------------------------------------------------------------------

TEST_F(ListTest, SmoothScrollRunsOnTheClockTwoPixelsATick) {
    TMultilist* list = NewList("Users", 2);
    AddNumbered(list, 20);
    list->SetFirstVisible(5);
    // One row short of the target, the last row slides in.
    EXPECT_EQ(4 * 16, list->ScrollOffset());
    EXPECT_TRUE(list->Scrolling());
    EXPECT_FALSE(list->ScrollUp());
    Ticks(1);
    EXPECT_EQ(4 * 16 + 2, list->ScrollOffset());
    // Row 4 now starts 2 pixels above the body: its 'r' is cut at the top.
    EXPECT_EQ(kListMark + 'r', At(list, 3, 0));
    // A late timer catches up in one call.
    Advance(20 * 3);
    EXPECT_EQ(4 * 16 + 8, list->ScrollOffset());
    Ticks(10);
    EXPECT_EQ(5 * 16, list->ScrollOffset());
    EXPECT_FALSE(list->Scrolling());
    list->SetFirstVisible(2);
    EXPECT_EQ(3 * 16, list->ScrollOffset());
    EXPECT_TRUE(list->ScrollUp());
    Ticks(8);
    EXPECT_EQ(2 * 16, list->ScrollOffset());
    EXPECT_FALSE(list->Scrolling());
    // Hidden, the view jumps.
    list->Hide();
    list->SetFirstVisible(7);
    EXPECT_EQ(7 * 16, list->ScrollOffset());
    EXPECT_FALSE(list->Scrolling());
    try {
        list->SetFirstVisible(-1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ("FirstVisible must be greater than 0 - -1", e.what());
    }
    EXPECT_THROW(list->DrawRow(-2), Exception);
}

TEST_F(ListTest, ChatViewFollowsNewRowsOnlyWhileShowingTheLast) {
    TMultilist* chat = NewList("Chat", 1);
    chat->Selectable = false;
    chat->FollowNew = true;
    AddNumbered(chat, 10);
    EXPECT_EQ(0, chat->FirstVisible());
    EXPECT_EQ(1, chat->ScrollBar()->Count());
    AddNumbered(chat, 1);
    EXPECT_EQ(1, chat->FirstVisible());
    EXPECT_EQ(0, chat->ScrollOffset());
    Ticks(5);
    EXPECT_EQ(10, chat->ScrollOffset());
    EXPECT_EQ(2, chat->ScrollBar()->Count());
    EXPECT_EQ(1, chat->ScrollBar()->Position());
    // The user scrolls back up: new rows only grow the scroll bar.
    chat->ScrollBar()->SetPosition(0);
    Ticks(5);
    EXPECT_EQ(0, chat->FirstVisible());
    AddNumbered(chat, 2);
    EXPECT_EQ(0, chat->FirstVisible());
    EXPECT_EQ(4, chat->ScrollBar()->Count());
    EXPECT_EQ(0, chat->ScrollBar()->Position());
    EXPECT_EQ(0, chat->Selected());
    // Page steps move the view by the visible rows, clamped.
    chat->PageDown();
    EXPECT_EQ(3, chat->FirstVisible());
    chat->PageUp();
    EXPECT_EQ(0, chat->FirstVisible());
}

TEST_F(ListTest, DeletingRowsKeepsTheViewAndTheSelectionOnTheirRows) {
    TMultilist* list = NewList("Users", 2);
    AddNumbered(list, 20);
    list->SetSelected(10);
    EXPECT_EQ(5, list->FirstVisible());
    Ticks(10);
    list->DeleteRow(2);
    EXPECT_EQ(19, list->RowCount());
    EXPECT_EQ(4, list->FirstVisible());
    EXPECT_EQ(4 * 16, list->ScrollOffset());
    EXPECT_EQ("r5", list->GetCell(0, list->FirstVisible()));
    EXPECT_EQ("r10", list->GetCell(0, list->Selected()));
    EXPECT_EQ(19, list->ScrollBar()->Count());
    // Deleting the selected last row selects the one before.
    list->SetSelected(18);
    Ticks(10);
    list->DeleteRow(18);
    EXPECT_EQ(17, list->Selected());
    EXPECT_EQ("r18", list->GetCell(0, 17));
    // A selection above the view moves with its row; the view stays where it is.
    list->SetSelected(1);
    list->SetFirstVisible(8);
    Ticks(10);
    list->DeleteRow(0);
    EXPECT_EQ(0, list->Selected());
    EXPECT_EQ("r1", list->GetCell(0, 0));
    EXPECT_EQ(7, list->FirstVisible());
    EXPECT_EQ("r9", list->GetCell(0, 7));
    list->DeleteRow(40);
    EXPECT_EQ(17, list->RowCount());
    list->Clear();
    EXPECT_EQ(0, list->RowCount());
    EXPECT_EQ(0, list->Selected());
}

// ---- Sliding, icons and rich cells --------------------------------------------------------

TEST_F(ListTest, WideCellsSlideUnderThePointerAndBack) {
    TMultilist* list = NewList("Users", 2);
    list->AddCell("short");
    list->AddCell("twenty characters...");  // 100 pixels in a 46-pixel column
    list->AddCell("x");
    list->AddCell("\x01\x64" "a cell that never slides at all");
    // Over the wide cell (list at (10, 20), column 1 from x 102).
    Mouse(TMouseEventKind::Move, 0, 10 + 120, 20 + 5);
    ASSERT_TRUE(list->Sliding());
    EXPECT_EQ(1, list->SlideCol());
    EXPECT_EQ(0, list->SlideRow());
    EXPECT_EQ(2, list->SlideOffset());
    // The same cell again: nothing new.
    Mouse(TMouseEventKind::Move, 0, 10 + 130, 20 + 6);
    EXPECT_EQ(2, list->SlideOffset());
    Ticks(26);
    EXPECT_EQ(54, list->SlideOffset());
    EXPECT_TRUE(list->SlideForward());
    Ticks(1);
    EXPECT_FALSE(list->SlideForward());
    EXPECT_EQ(5, list->PauseTicks());
    Ticks(5);
    EXPECT_EQ(54, list->SlideOffset());
    Ticks(1);
    EXPECT_EQ(52, list->SlideOffset());
    // Text stays in its column: the gap before it shows the bar of the selected row.
    EXPECT_EQ(ColorToPixel(255), At(list, 101, 3));
    // A narrow cell, the pointer off the rows, or a cell that never slides: no slide.
    Mouse(TMouseEventKind::Move, 0, 10 + 20, 20 + 5);
    EXPECT_FALSE(list->Sliding());
    EXPECT_EQ(0, list->SlideOffset());
    Mouse(TMouseEventKind::Move, 0, 10 + 120, 20 + 20);
    EXPECT_FALSE(list->Sliding());
    EXPECT_FALSE(list->Timer()->GetEnabled());
    // Points right of every column count for the last column.
    list->SetCell(1, 1, "a text of twenty one.");
    Mouse(TMouseEventKind::Move, 0, 10 + 149, 20 + 20);
    EXPECT_TRUE(list->Sliding());
    list->Hide();
    EXPECT_FALSE(list->Sliding());
}

TEST_F(ListTest, IconAndRichCellsDrawTheirPartsInPlace) {
    TMultilist* list = NewList("Users", 2);
    TMyimagelist* icons = TMyimagelist::Create(painter, 0, 0);
    owned.push_back(icons);
    icons->AddFrameNamed("icon1");
    icons->AddFrameNamed("icon2");
    list->Icons = icons;
    list->Selectable = false;  // no bar under the rows drawn here
    list->AddCell("\x01\x01" "ab");
    const std::string rich = std::string("\x01\xFF") + "ab" + FontMarkup::FontSwitch(7) + "cd" +
                             FontMarkup::FontSwitch(255) + "e" + FontMarkup::PixelSkip(5) + "f";
    list->AddCell(rich);
    // The icon at the column start, centred in the 16-pixel row; the text after it.
    EXPECT_EQ(kIconPixel, At(list, 2, 5));
    EXPECT_EQ(kIconPixel, At(list, 7, 10));
    EXPECT_EQ(0u, At(list, 2, 4));
    EXPECT_EQ(kListMark + 'a', At(list, 10 + 1, 2));
    EXPECT_EQ(kListMark + 'b', At(list, 15 + 1, 2));
    // Rich runs: ab in the list font, cd in font 7, e back in the list font, 5 pixels
    // skipped, then f.
    struct Glyph {
        int x;
        std::uint32_t pixel;
    };
    for (const Glyph g : {Glyph{102, kListMark + 'a'}, Glyph{107, kListMark + 'b'}, Glyph{112, kFont7Mark + 'c'},
                          Glyph{115, kFont7Mark + 'd'}, Glyph{118, kListMark + 'e'}, Glyph{128, kListMark + 'f'}}) {
        SCOPED_TRACE(g.x);
        EXPECT_EQ(g.pixel, At(list, g.x + 1, 2));
    }
    EXPECT_EQ(icons->GetFrame(0)->Width() + 2 + 2 * kAdvance, list->TextWidth("ab") + 8);
}

TEST_F(ListTest, BadMarkupNeverDrawsOutsideItsCell) {
    TMultilist* list = NewList("Users", 2);
    list->Selectable = false;
    const std::string cases[] = {
        "\x01\xFF" "ab\x01\xFD" "99999999",
        "\x01\xFF" "ab\x01\xFD" "100000\x01" "cd",
        "\x01\xFF\x01\xFC",
        "\x01\xFF" "a\x01\xFC\x05" "bcdefghijklmnopqrstuvwxyz",
        "\x01\x09" "no such icon",
        "\x01",
        std::string("\x01\x01\x01\xFD\x01", 5),
    };
    for (const std::string& c : cases) {
        list->AddCell("left");
        list->AddCell(c);
    }
    // Only the second column's band of rows shows anything of the second cells.
    const TMybitmap* b = list->Bitmap();
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 30; x < 102; ++x) ASSERT_EQ(0u, b->Pixel(x, y)) << x << "," << y;
    // Without icons an icon cell shows its text after the gap.
    EXPECT_EQ(kListMark + 'n', At(list, 102 + 2 + 1, 4 * 16 + 2));
}

TEST_F(ListTest, RowHeightZeroAndNegativeNeverDivideByZero) {
    for (const char* key : {"Flat", "Upside"}) {
        SCOPED_TRACE(key);
        TMultilist* list = NewList(key, 1);
        EXPECT_EQ(0, list->RowHeight());
        EXPECT_EQ(0, list->VisibleRows());
        AddNumbered(list, 3);
        list->SetSelected(2);
        list->SetFirstVisible(1);
        Ticks(3);
        Mouse(TMouseEventKind::Move, 0, 5, 5);
        Mouse(TMouseEventKind::Down, ssLeft, 5, 5);
        list->DeleteRow(0);
        list->SetSortColumn(1);
        EXPECT_EQ(2, list->RowCount());
        list->Hide();
    }
}

// ---- Scroll bar --------------------------------------------------------------------------

TEST_F(ListTest, ScrollBarPlacesThumbAndButtonsByPosition) {
    TScrollbar* bar = NewBar(120);
    int changes = 0;
    bar->OnChange = [&](TMyObject*) { ++changes; };
    EXPECT_EQ(10, bar->Width());
    EXPECT_EQ(1, bar->ThumbLeft());
    EXPECT_EQ(90, bar->Track());
    EXPECT_EQ(110, bar->DownButton()->Top());
    bar->SetCount(1);
    EXPECT_FALSE(bar->Thumb()->Visible());
    EXPECT_FALSE(bar->UpButton()->Visible());
    EXPECT_FALSE(bar->DownButton()->Visible());
    EXPECT_EQ(0, changes);
    bar->SetCount(10);
    EXPECT_TRUE(bar->Thumb()->Visible());
    EXPECT_TRUE(bar->DownButton()->Visible());
    EXPECT_FALSE(bar->UpButton()->Visible());
    struct Case {
        std::int32_t set, position, thumbTop;
    };
    for (const Case c : {Case{9, 9, 90}, Case{3, 3, 30}, Case{42, 9, 90}, Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.set);
        bar->SetPosition(c.set);
        EXPECT_EQ(c.position, bar->Position());
        EXPECT_EQ(c.thumbTop, bar->ThumbTop());
        EXPECT_EQ(c.thumbTop + 10 + 2, bar->Thumb()->Top());
        EXPECT_EQ(c.position > 0, bar->UpButton()->Visible());
        EXPECT_EQ(c.position < 9, bar->DownButton()->Visible());
    }
    EXPECT_EQ(4, changes);
    bar->SetPosition(0);
    EXPECT_EQ(4, changes);
    bar->SuppressChange();
    bar->SetPosition(5);
    EXPECT_EQ(4, changes);
    EXPECT_FALSE(bar->ChangeSuppressed());
    bar->SetPosition(6);
    EXPECT_EQ(5, changes);
    // A new count goes back to 0 with an event.
    bar->SetCount(20);
    EXPECT_EQ(0, bar->Position());
    EXPECT_EQ(6, changes);
}

TEST_F(ListTest, ScrollBarTrackClicksButtonsAndWheel) {
    TScrollbar* bar = NewBar(120);
    bar->SetCount(50);
    bar->PageStep = 7;
    // Below the thumb (at 12..17), above the down button.
    EXPECT_TRUE(Mouse(TMouseEventKind::Down, ssLeft, 4, 80));
    EXPECT_EQ(7, bar->Position());
    EXPECT_TRUE(Mouse(TMouseEventKind::Down, ssLeft, 4, 11));
    EXPECT_EQ(0, bar->Position());
    bar->PageStep = 0;
    Mouse(TMouseEventKind::Down, ssLeft, 4, 80);
    EXPECT_EQ(1, bar->Position());
    // Outside the thumb's column or with another button: nothing.
    EXPECT_FALSE(Mouse(TMouseEventKind::Down, ssLeft, 0, 80));
    EXPECT_FALSE(Mouse(TMouseEventKind::Down, ssRight, 4, 80));
    // The down button steps on the press and repeats while held.
    Mouse(TMouseEventKind::Down, ssLeft, 4, 115);
    EXPECT_EQ(2, bar->Position());
    Advance(50);
    EXPECT_EQ(3, bar->Position());
    Advance(50);
    EXPECT_EQ(4, bar->Position());
    Mouse(TMouseEventKind::Up, 0, 4, 115);
    Advance(50);
    EXPECT_EQ(4, bar->Position());
    EXPECT_FALSE(bar->RepeatTimer()->GetEnabled());
    Mouse(TMouseEventKind::Down, ssLeft, 4, 5);
    EXPECT_EQ(3, bar->Position());
    Mouse(TMouseEventKind::Up, 0, 4, 5);
    // The wheel over the track moves by its steps; elsewhere it goes on to OnMouseWheel.
    int passedOn = 0;
    bar->OnMouseWheel = [&](TMygfx*, TMouseEventKind, TShiftState, std::int32_t, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, bool, bool&) { ++passedOn; };
    bar->Step = 2;
    EXPECT_TRUE(Mouse(TMouseEventKind::Wheel, 0, 4, 60, -3));
    EXPECT_EQ(9, bar->Position());
    Mouse(TMouseEventKind::Wheel, 0, 200, 60, 1);
    EXPECT_EQ(1, passedOn);
    EXPECT_EQ(9, bar->Position());
}

TEST_F(ListTest, DraggingTheThumbMovesByAtLeastOneAndKeepsThePointerOnIt) {
    TScrollbar* bar = NewBar(120);
    bar->SetCount(500);
    // Grab the thumb 3 pixels into it.
    EXPECT_TRUE(Mouse(TMouseEventKind::Down, ssLeft, 3, 12 + 3));
    ASSERT_TRUE(bar->Dragging());
    EXPECT_EQ(2, bar->DragOffsetX());
    EXPECT_EQ(5, bar->DragOffsetY());
    EXPECT_TRUE(Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 4));
    EXPECT_EQ(5, bar->Position());  // 1 x 499 div 90
    Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 4 + 0);
    // The same place again still moves one on: the thumb has not reached the pointer.
    EXPECT_EQ(6, bar->Position());
    // The pointer goes back onto the grab point of the thumb, in screen coordinates.
    EXPECT_EQ((platform::Point{form->Left() + 0 + 1 + 2, form->Top() + 0 + 5 + bar->ThumbTop() + 10}),
              windows.pointerPosition());
    Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 90 + 3);
    EXPECT_EQ(499, bar->Position());
    EXPECT_EQ(90, bar->ThumbTop());
    Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 45 + 3);
    EXPECT_EQ(249, bar->Position());
    // Too far to the side: ignored; any other shift state ends the drag.
    Mouse(TMouseEventKind::Move, ssLeft, 30, 12 + 3);
    EXPECT_EQ(249, bar->Position());
    Mouse(TMouseEventKind::Move, ssLeft | ssShift, 3, 12 + 3);
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(249, bar->Position());
    // With fewer positions than track pixels a one-pixel move is ignored.
    bar->SetCount(10);
    Mouse(TMouseEventKind::Down, ssLeft, 3, 12 + 3);
    ASSERT_TRUE(bar->Dragging());
    Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 4);
    EXPECT_EQ(0, bar->Position());
    Mouse(TMouseEventKind::Move, ssLeft, 3, 12 + 3 + 10);
    EXPECT_EQ(1, bar->Position());
    Mouse(TMouseEventKind::Up, 0, 3, 12 + 13);
    EXPECT_FALSE(bar->Dragging());
}

TEST_F(ListTest, ScrollBarWithoutTrackNeverDividesByZero) {
    // The thumb (12..17) just fits between the buttons, with no travel left.
    TScrollbar* bar = NewBar(29);
    EXPECT_EQ(-1, bar->Track());
    bar->SetCount(5);
    bar->SetPosition(3);
    EXPECT_EQ(0, bar->ThumbTop());
    Mouse(TMouseEventKind::Down, ssLeft, 3, 12 + 1);
    EXPECT_TRUE(bar->Dragging());
    Mouse(TMouseEventKind::Move, ssLeft, 3, 18);
    Mouse(TMouseEventKind::Move, ssLeft, 3, 0);
    EXPECT_EQ(3, bar->Position());
}

// ---- Multi-line label --------------------------------------------------------------------

TEST_F(ListTest, MultiLineLabelScrollsItsLinesWithItsBar) {
    auto* label = new TText(painter, 0, 0, 50, 30, "", font, TText::KindMultiLine);
    owned.push_back(label);
    ASSERT_NE(nullptr, label->ScrollBar());
    TScrollbar* bar = label->ScrollBar();
    EXPECT_EQ(52, bar->Left());
    EXPECT_EQ(0, bar->Top());
    EXPECT_EQ(30, bar->Height());
    EXPECT_EQ(2, label->VisibleLines());
    label->SetText("one\rtwo\rthree\rfour\rfive");
    EXPECT_EQ(5, label->LineCount());
    EXPECT_EQ(4, bar->Count());
    bar->SetPosition(2);
    EXPECT_EQ(2, label->FirstLine());
    EXPECT_EQ("three", label->GetLine(label->FirstLine() + 1));
    label->SetText("one\rtwo");
    EXPECT_EQ(0, bar->Count());
    EXPECT_EQ(0, label->FirstLine());
    EXPECT_FALSE(bar->Visible());
    label->Show();
    EXPECT_TRUE(bar->IsShowing());
    label->Hide();
    EXPECT_FALSE(bar->IsShowing());
    auto* single = new TText(painter, 0, 0, 50, 30, "x", font, TText::KindPlain);
    owned.push_back(single);
    EXPECT_EQ(nullptr, single->ScrollBar());
}

TEST_F(ListTest, HeaderRowShowsTitlesOverThreeLinesAndTheBarFollowsTheList) {
    TMultilist* table = NewList("Table", 2);
    AddNumbered(table, 2);
    // Titles in the head font, lifted by (13 - 3 - 12) div 2 = -1 above the band's top.
    EXPECT_EQ(kHeadMark + 'N', At(table, 2 + 1, 0));
    EXPECT_EQ(kHeadMark + 'S', At(table, 62 + 1, 0));
    const std::uint32_t dark = ColorToPixel(DarkenColor(0x00FF00, 80));
    EXPECT_EQ(dark, At(table, 50, 10));
    EXPECT_EQ(ColorToPixel(0x00FF00), At(table, 50, 11));
    EXPECT_EQ(dark, At(table, 50, 12));
    // Data rows start below the header.
    EXPECT_EQ(kListMark + 'r', At(table, 2 + 1, 13 + (20 - kHeight) / 2));
    // The scroll bar stays with the list in z order and parent.
    table->SetZOrder(7);
    EXPECT_EQ(7, table->ScrollBar()->ZOrder());
    TMygfx* panel = new TMygfx;
    owned.insert(owned.begin(), panel);
    panel->SetParent(painter);
    table->SetParent(panel);
    EXPECT_EQ(panel, table->ScrollBar()->Parent());
    table->SetParent(painter);
}

}  // namespace

}  // namespace components_list_test
