// Shots of the multi-column list and scroll bar.
#include "gfx/Components.h"
#include "tools/gallery/Gallery.h"

#include <string>
#include <vector>

namespace gallery {

namespace {

// What the element tree walk leaves out: the list's own bitmap and the thumbs of the
// scroll bars, drawn the way their painter draws them.
void DrawImages(TMygfx* element, TPBitmap& buffer) {
    if (!element->IsShowing()) return;
    if (auto* image = dynamic_cast<TMyAbstractImage*>(element)) {
        TMybitmap* b = image->Bitmap();
        const TRect r = IntersectRect(element->AbsRect(), {0, 0, buffer.Width(), buffer.Height()});
        if (b && !r.IsEmpty()) {
            const TRect src = IntersectRect({r.Left - element->OriginX(), r.Top - element->OriginY(),
                                             r.Right - element->OriginX(), r.Bottom - element->OriginY()},
                                            {0, 0, b->Width(), b->Height()});
            if (!src.IsEmpty()) {
                b->EnsureLoaded();
                b->KeyedRectToPBitmap(src.Left, src.Top, src.Right, src.Bottom, buffer, src.Left + element->OriginX(),
                                      src.Top + element->OriginY());
            }
        }
    }
    for (TMygfx* child : element->Children()) DrawImages(child, buffer);
}

std::string Rich(const std::string& parts) { return std::string("\x01\xFF") + parts; }
std::string Icon(int n, const std::string& text) { return std::string("\x01") + char(n) + text; }

}  // namespace

void ShotsList(Gallery& g) {
    TMygfx* shown = nullptr;
    const auto drawImages = [&](TPBitmap& buffer) { DrawImages(shown, buffer); };

    // A list with a header: plain, rich and icon cells, the selection bar on the third
    // row and a cell too wide for its column.
    g.Shot("list_rows", 260, 150, [&](TMygfx* root) {
        shown = root;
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
    }, drawImages);

    // Many rows with the selection far down: the view and the scroll bar's thumb have
    // moved half-way.
    g.Shot("list_scrolled", 260, 150, [&](TMygfx* root) {
        shown = root;
        auto* list = new TMultilist(root, 2, "GalleryList", "Tables");
        g.Keep(list);
        list->Show();
        for (int i = 1; i <= 40; ++i) {
            list->AddCell("Table " + std::to_string(i));
            list->AddCell(std::to_string(i % 4 + 1) + "/4");
        }
        list->SetSelected(21);
        for (int i = 0; i < 30; ++i) g.Advance(20);
    }, drawImages);

    // A word-wrapped label too long for its height, scrolled by its bar.
    g.Shot("label_multiline", 200, 90, [&](TMygfx* root) {
        shown = root;
        TText* label = TText::Create2(root, "GalleryList", "Note");
        g.Keep(label);
        if (TScrollbar* bar = label->ScrollBar()) bar->SetPosition(1);
    }, drawImages);
}

}  // namespace gallery
