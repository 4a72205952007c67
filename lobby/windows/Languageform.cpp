/*
 * Lists the language codes found in the open packs as rows of a one-column list, preselects the
 * one equal to LanguageCode, and turns an OK choice into a stored setting followed by a restart.
 * The rows and Languages are filled in the same order, so a selected row index also indexes
 * Languages. Comparisons that ignore case lower only the ASCII capitals A to Z.
 */
#include "lobby/windows/Languageform.h"

#include "core/MyIni.h"
#include "core/MyPack.h"
#include "gfx/Components.h"
#include "gfx/MessageUnit.h"
#include "gfx/MyGfx.h"
#include "lobby/net/LobbyGlobals.h"
#include "lobby/net/LobbyLookup.h"
#include "lobby/windows/ClientRestart.h"
#include "platform/SystemMessage.h"

#include <algorithm>

TLanguageform* Languageform = nullptr;

namespace {

constexpr const char* kSection = "Language";
constexpr std::uint8_t kSymbolFont = 99;

// Only A to Z are lowered; every other byte, accented letters included, stays as it is.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    // Both characters are lowered and compared as unsigned bytes, so "EN" sorts next to "en", and
    // bytes above 127 sort after every ASCII letter.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(lower(x)) <
                                                                    static_cast<unsigned char>(lower(y)); });
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<std::string> LanguagesOfPacks() {
    static constexpr std::string_view kPrefix = "text-";
    std::vector<std::string> codes;
    TMypacks& packs = Mypacks();
    for (std::int32_t p = 0; p < packs.PackCount(); ++p) {
        const TMypack& pack = packs.PackAt(p);
        for (std::int32_t i = 0; i < pack.GetCount(); ++i) {
            const std::string name = pack.GetFilename(i);
            // A name needs the five prefix characters plus two for the code: "text-de.ini" gives
            // "de", and "Text-DE.ini" gives "DE", while "text-d" is skipped.
            if (name.size() < kPrefix.size() + 2) continue;
            bool match = true;
            for (std::size_t k = 0; k < kPrefix.size(); ++k) match = match && lower(name[k]) == kPrefix[k];
            if (match) codes.push_back(name.substr(kPrefix.size(), 2));
        }
    }
    // A stable sort keeps codes that are equal ignoring case, such as "de" and "DE", in the order
    // the packs list them.
    std::stable_sort(codes.begin(), codes.end(), lessIgnoringCase);
    return codes;
}

std::string LanguageRowText(const std::string& code) {
    // The row opens with two control bytes, then the one character that SymbolOf picks in font
    // kSymbolFont, then a switch to font 255 before the two blanks and the name.
    std::string row{'\x01', '\xFF'};
    row += FontMarkup::FontSwitch(kSymbolFont);
    row += static_cast<char>(SymbolOf(code));
    row += FontMarkup::FontSwitch(255);
    row += "  " + GetLangText(kSection, code);
    return row;
}

TLanguageform::TLanguageform() {
    OnKeyPress = [this](TForm*, char& key) { FormKeyPress(key); };
    Painter = new TPaint(this, "Select");
    OkButton = new TRollover(Painter, kSection, "OK", "OK", [this](TMyObject* s) { ChooseLanguage(s); }, 0);
    OkButton->Show();
    CancelButton = new TRollover(Painter, "Server", "Cancel", "Cancel", [this](TMyObject* s) { CancelClick(s); }, 0);
    CancelButton->Show();
    List = new TMultilist(Painter, 1, kSection, "List");
    Languages = LanguagesOfPacks();
    for (const std::string& code : Languages) {
        const std::int32_t row = List->AddCell(LanguageRowText(code));
        // A negative row means AddCell added nothing, so nothing is selected for it; only a code
        // equal to LanguageCode, ignoring case, becomes the selection.
        if (row >= 0 && sameIgnoringCase(code, LanguageCode)) List->SetSelected(row);
    }
    List->Show();
}

TLanguageform::~TLanguageform() {
    if (Languageform == this) Languageform = nullptr;
    FreeObject(List);
    FreeObject(CancelButton);
    FreeObject(OkButton);
    FreeObject(Painter);
}

void TLanguageform::FormKeyPress(char& key) {
    // 27 is the Escape character; setting key to 0 keeps the press from going any further.
    if (key != 27) return;
    key = 0;
    Close();
}

void TLanguageform::CancelClick(TMyObject*) { Close(); }

void TLanguageform::ChooseLanguage(TMyObject*) {
    const std::int32_t row = List->Selected();
    // With no selection, or a row past the end of Languages, OK acts like Cancel.
    if (row < 0 || row >= static_cast<std::int32_t>(Languages.size())) {
        Close();
        return;
    }
    const std::string code = Languages[static_cast<std::size_t>(row)];
    if (sameIgnoringCase(code, LanguageCode)) {
        Close();
        return;
    }
    // The choice is written and saved before the restart, so the new copy reads the new language;
    // without OptionsIni the restart still happens in the old one.
    if (OptionsIni) {
        OptionsIni->WriteString("Generel", "Language", code);
        (void)OptionsIni->Save();
    }
    // No switches and no password: the copy starts like a plain new client. This process exits
    // only once the copy has started.
    if (RestartClient({}, "")) {
        platform::ExitProgram(0);
        return;
    }
    // Ending now would leave the user with no client at all; the choice is stored, so the
    // next start is in the new language.
    MsgBox(Painter, "Norestart", "Error", MsgOk, mbOk);
    Close();
}

TLanguageform* CreateLanguageform() {
    Languageform = new TLanguageform();
    return Languageform;
}
