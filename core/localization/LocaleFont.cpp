/*
 * Maps each text kind to a font for one language, with the first added kind as the fallback.
 */
#include "core/localization/LocaleFont.h"

#include <filesystem>

namespace Quillmoor::Localization {

// The path's file name without its extension: "fonts/Abc-Bold.ttf" gives "Abc-Bold".
std::string FontAsset::SourceFontName() const {
    if (sourceFontFile.empty()) return name;
    return std::filesystem::path(sourceFontFile).stem().string();
}

LocaleFont::LocaleFont(const FontAsset* headerGeneral, const FontAsset* paragraphGeneral,
                       const FontAsset* headerDecorative, const FontAsset* paragraphDecorative,
                       const FontAsset* dialog, const FontAsset* shopPackHeader, const FontAsset* loading) {
    AddFontAsset(FontType::HeaderGeneral, headerGeneral);
    AddFontAsset(FontType::ParagraphGeneral, paragraphGeneral);
    AddFontAsset(FontType::HeaderDecorative, headerDecorative);
    AddFontAsset(FontType::ParagraphDecorative, paragraphDecorative);
    AddFontAsset(FontType::Dialog, dialog);
    AddFontAsset(FontType::ShopPackHeader, shopPackHeader);
    AddFontAsset(FontType::Loading, loading);
}

// Stores the pointer without owning it, so the font must outlive this object. The fallback follows
// insertion order, not enum order.
void LocaleFont::AddFontAsset(FontType fontType, const FontAsset* font) {
    if (_fonts.empty()) first_ = fontType;
    _fonts[fontType] = font;
}

// A kind stored with a null font returns null; the fallback serves only kinds with no entry.
const FontAsset* LocaleFont::GetFontAsset(FontType fontType) const {
    auto it = _fonts.find(fontType);
    if (it != _fonts.end()) return it->second;
    auto first = _fonts.find(first_);
    return first == _fonts.end() ? nullptr : first->second;
}

}  // namespace Quillmoor::Localization
