// The numbered text tables in both languages (ISO 8859-1 bytes). Code reads them through
// menutext()/menuaccel()/localtext()/whatsthistext() in language.h, which check the number.
#pragma once

inline constexpr int kMenuTextCount = 114;
inline constexpr int kMenuAccelCount = 96;
inline constexpr int kLocalTextCount = 240;
inline constexpr int kWhatsThisTextCount = 21;

extern const char* const english_menutexts[kMenuTextCount];
extern const char* const german_menutexts[kMenuTextCount];
extern const int english_menuaccels[kMenuAccelCount];
extern const int german_menuaccels[kMenuAccelCount];
extern const char* const english_localtexts[kLocalTextCount];
extern const char* const german_localtexts[kLocalTextCount];
extern const char* const english_whatsthistexts[kWhatsThisTextCount];
extern const char* const german_whatsthistexts[kWhatsThisTextCount];
