#pragma once
#include "gfx/Form.h"

#include <string>
#include <vector>

class TMultilist;
class TMyObject;
class TPaint;
class TRollover;

// The language chooser: one row a language file of the open packs ("text-" + code +
// ".ini"), each with its symbol and its name; OK with another language stores it in
// Options.ini and starts the client again in it. Layout: section "Language" (the Cancel
// button's of section "Server"), picture "Select". Made once by the start-up, shown modally
// from the logon window's language button.
class TLanguageform : public TForm {
public:
    TLanguageform();

    // Escape closes.
    void FormKeyPress(char& key);
    // The selected language: the one in use only closes the chooser; another is written to
    // Options.ini [Generel] Language at once, then the client starts again and this process
    // ends. When the new copy cannot be started a box says so and this one goes on.
    void ChooseLanguage(TMyObject* sender);
    void CancelClick(TMyObject* sender);

    TPaint* Painter = nullptr;
    TRollover* OkButton = nullptr;
    TRollover* CancelButton = nullptr;
    TMultilist* List = nullptr;
    // The language codes, sorted ignoring case, one a row.
    std::vector<std::string> Languages;

protected:
    ~TLanguageform() override;
};

// The codes of the language files of the open packs: the two characters after "text-"
// (any letter case) of each entry that begins so, sorted ignoring case, duplicates kept.
std::vector<std::string> LanguagesOfPacks();
// A language's row: its symbol of the symbol font (layout [Symbols] Code, default [Symbols]
// pi, default 33), two blanks and its name ([Language] Code of the language file).
std::string LanguageRowText(const std::string& code);

// The one language chooser, or none before the start-up made it and after it went.
extern TLanguageform* Languageform;
TLanguageform* CreateLanguageform();
