#pragma once
// Fonts per text kind for one language.

#include <cstdint>
#include <map>
#include <string>

namespace Quillmoor::Localization {

// A font as the interface framework registers it: by the name of its
// source font file.
struct FontAsset {
    std::string name;
    std::string sourceFontFile;  // path of the font file; empty when not shipped
    std::string SourceFontName() const;
};

enum class FontType : int32_t {
    HeaderGeneral = 0,
    HeaderDecorative = 1,
    ParagraphGeneral = 2,
    ParagraphDecorative = 3,
    Loading = 4,
    Dialog = 5,
    ShopPackHeader = 6,
};

class LocaleFont {
public:
    LocaleFont(const FontAsset* headerGeneral, const FontAsset* paragraphGeneral,
               const FontAsset* headerDecorative, const FontAsset* paragraphDecorative,
               const FontAsset* dialog, const FontAsset* shopPackHeader, const FontAsset* loading);
    void AddFontAsset(FontType fontType, const FontAsset* font);
    // The font of that type; the first entry's when the type is missing.
    const FontAsset* GetFontAsset(FontType fontType) const;

private:
    std::map<FontType, const FontAsset*> _fonts;
    FontType first_ = FontType::HeaderGeneral;
};

}  // namespace Quillmoor::Localization
