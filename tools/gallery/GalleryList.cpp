// Shots of the multi-column list and scroll bar.
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <string>
#include <vector>

namespace gallery {

namespace {

std::string Rich(const std::string& parts) { return std::string("\x01\xFF") + parts; }
std::string Icon(int n, const std::string& text) { return std::string("\x01") + char(n) + text; }

}  // namespace

void ShotsList(Gallery& g) {
    // A list with a header: plain, rich and icon cells, the selection bar on the third
    // row and a cell too wide for its column.
    g.Shot("list_rows", 260, 150, [&](TMygfx* root) {
        auto* icons = TMyimagelist::Create(root, 0, 0);
        for (const char* name : {"listicon1", "listicon2", "listicon3"}) icons->AddFrameNamed(name);
        icons->Transparent = true;
        auto* list = new TMultilist(root, 2, "GalleryList", "Players");
        g.Keep(list);
        list->Icons = icons;
        const std::vector<std::pair<std::string, std::string>> rows{
            {Icon(1, "Anna"), "1520"},
            {Icon(2, "Bruno"), "1488"},
            {Rich("Cleo " + FontMarkup::FontSwitch(4) + "VIP" + FontMarkup::FontSwitch(255) + " !"), "1610"},
            {Icon(3, "Dmitri"), "away"},
            {"Eleonora Wilhelmina", "1399"},
            {"Fritz", "1402"},
        };
        for (const auto& [name, rating] : rows) {
            list->AddCell(name);
            list->AddCell(rating);
        }
        list->Show();
        list->SetSelected(2);
    });

    // Many rows with the selection far down: the view and the scroll bar's thumb have
    // moved half-way.
    g.Shot("list_scrolled", 260, 150, [&](TMygfx* root) {
        auto* list = new TMultilist(root, 2, "GalleryList", "Tables");
        g.Keep(list);
        list->Show();
        for (int i = 1; i <= 40; ++i) {
            list->AddCell("Table " + std::to_string(i));
            list->AddCell(std::to_string(i % 4 + 1) + "/4");
        }
        list->SetSelected(21);
        for (int i = 0; i < 30; ++i) g.Advance(20);
    });

    // A word-wrapped label too long for its height, scrolled by its bar.
    g.Shot("label_multiline", 200, 90, [&](TMygfx* root) {
        TText* label = TText::Create2(root, "GalleryList", "Note");
        g.Keep(label);
        if (TScrollbar* bar = label->ScrollBar()) bar->SetPosition(1);
    });
}

}  // namespace gallery
