/*
 * Converts between X keysyms and Qt key codes for shortcuts. qtKeyOf maps a keysym through a fixed
 * table, built once, or through the character it types. KeyboardMap::read takes the XKB key types
 * and symbols from the server and records, for each keycode, group and level, the modifier
 * combinations that select that level. keyOf uses these records to name a pressed key, and
 * grabsFor inverts keyOf: it tries each keycode against the chord and the lock variants and
 * collects the keycode and state pairs to grab.
 */
#include "KeyboardMap.h"

#include <QChar>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

namespace Parvelle::X11 {

namespace {

// Keys without text: their keysym and the key it names.
constexpr std::pair<std::uint32_t, int> kNamedKeys[] = {
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_KP_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_KP_Insert, Qt::Key_Insert},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_Pause, Qt::Key_Pause},
    {XKB_KEY_Print, Qt::Key_Print},
    {XKB_KEY_Sys_Req, Qt::Key_SysReq},
    {XKB_KEY_Clear, Qt::Key_Clear},
    {XKB_KEY_KP_Begin, Qt::Key_Clear},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_KP_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_Prior, Qt::Key_PageUp},
    {XKB_KEY_KP_Prior, Qt::Key_PageUp},
    {XKB_KEY_Next, Qt::Key_PageDown},
    {XKB_KEY_KP_Next, Qt::Key_PageDown},
    {XKB_KEY_KP_F1, Qt::Key_F1},
    {XKB_KEY_KP_F2, Qt::Key_F2},
    {XKB_KEY_KP_F3, Qt::Key_F3},
    {XKB_KEY_KP_F4, Qt::Key_F4},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Shift_Lock, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_Hyper_L, Qt::Key_Hyper_L},
    {XKB_KEY_Hyper_R, Qt::Key_Hyper_R},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_Help, Qt::Key_Help},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Mode_switch, Qt::Key_Mode_switch},
    {XKB_KEY_Multi_key, Qt::Key_Multi_key},
    {XKB_KEY_Codeinput, Qt::Key_Codeinput},
    {XKB_KEY_SingleCandidate, Qt::Key_SingleCandidate},
    {XKB_KEY_MultipleCandidate, Qt::Key_MultipleCandidate},
    {XKB_KEY_PreviousCandidate, Qt::Key_PreviousCandidate},
    {XKB_KEY_Kanji, Qt::Key_Kanji},
    {XKB_KEY_Muhenkan, Qt::Key_Muhenkan},
    {XKB_KEY_Henkan, Qt::Key_Henkan},
    {XKB_KEY_Romaji, Qt::Key_Romaji},
    {XKB_KEY_Hiragana, Qt::Key_Hiragana},
    {XKB_KEY_Katakana, Qt::Key_Katakana},
    {XKB_KEY_Hiragana_Katakana, Qt::Key_Hiragana_Katakana},
    {XKB_KEY_Zenkaku, Qt::Key_Zenkaku},
    {XKB_KEY_Hankaku, Qt::Key_Hankaku},
    {XKB_KEY_Zenkaku_Hankaku, Qt::Key_Zenkaku_Hankaku},
    {XKB_KEY_Touroku, Qt::Key_Touroku},
    {XKB_KEY_Massyo, Qt::Key_Massyo},
    {XKB_KEY_Kana_Lock, Qt::Key_Kana_Lock},
    {XKB_KEY_Kana_Shift, Qt::Key_Kana_Shift},
    {XKB_KEY_Eisu_Shift, Qt::Key_Eisu_Shift},
    {XKB_KEY_Eisu_toggle, Qt::Key_Eisu_toggle},
    {XKB_KEY_Hangul, Qt::Key_Hangul},
    {XKB_KEY_Hangul_Start, Qt::Key_Hangul_Start},
    {XKB_KEY_Hangul_End, Qt::Key_Hangul_End},
    {XKB_KEY_Hangul_Hanja, Qt::Key_Hangul_Hanja},
    {XKB_KEY_Hangul_Jamo, Qt::Key_Hangul_Jamo},
    {XKB_KEY_Hangul_Romaja, Qt::Key_Hangul_Romaja},
    {XKB_KEY_Hangul_Jeonja, Qt::Key_Hangul_Jeonja},
    {XKB_KEY_Hangul_Banja, Qt::Key_Hangul_Banja},
    {XKB_KEY_Hangul_PreHanja, Qt::Key_Hangul_PreHanja},
    {XKB_KEY_Hangul_PostHanja, Qt::Key_Hangul_PostHanja},
    {XKB_KEY_Hangul_Special, Qt::Key_Hangul_Special},
    {XKB_KEY_Select, Qt::Key_Select},
    {XKB_KEY_Execute, Qt::Key_Execute},
    {XKB_KEY_Cancel, Qt::Key_Cancel},
    {XKB_KEY_Undo, Qt::Key_Undo},
    {XKB_KEY_Redo, Qt::Key_Redo},
    {XKB_KEY_Find, Qt::Key_Find},
    // The keys of media and office keyboards.
    {XKB_KEY_XF86Back, Qt::Key_Back},
    {XKB_KEY_XF86Forward, Qt::Key_Forward},
    {XKB_KEY_XF86Stop, Qt::Key_Stop},
    {XKB_KEY_XF86Refresh, Qt::Key_Refresh},
    {XKB_KEY_XF86AudioLowerVolume, Qt::Key_VolumeDown},
    {XKB_KEY_XF86AudioMute, Qt::Key_VolumeMute},
    {XKB_KEY_XF86AudioRaiseVolume, Qt::Key_VolumeUp},
    {XKB_KEY_XF86AudioPlay, Qt::Key_MediaPlay},
    {XKB_KEY_XF86AudioStop, Qt::Key_MediaStop},
    {XKB_KEY_XF86AudioPrev, Qt::Key_MediaPrevious},
    {XKB_KEY_XF86AudioNext, Qt::Key_MediaNext},
    {XKB_KEY_XF86AudioRecord, Qt::Key_MediaRecord},
    {XKB_KEY_XF86AudioPause, Qt::Key_MediaPause},
    {XKB_KEY_XF86HomePage, Qt::Key_HomePage},
    {XKB_KEY_XF86Favorites, Qt::Key_Favorites},
    {XKB_KEY_XF86Search, Qt::Key_Search},
    {XKB_KEY_XF86Standby, Qt::Key_Standby},
    {XKB_KEY_XF86OpenURL, Qt::Key_OpenUrl},
    {XKB_KEY_XF86Mail, Qt::Key_LaunchMail},
    {XKB_KEY_XF86AudioMedia, Qt::Key_LaunchMedia},
    {XKB_KEY_XF86MyComputer, Qt::Key_Launch0},
    {XKB_KEY_XF86Calculator, Qt::Key_Calculator},
    {XKB_KEY_XF86Launch0, Qt::Key_Launch0},
    {XKB_KEY_XF86Launch1, Qt::Key_Launch1},
    {XKB_KEY_XF86Launch2, Qt::Key_Launch2},
    {XKB_KEY_XF86Launch3, Qt::Key_Launch3},
    {XKB_KEY_XF86Launch4, Qt::Key_Launch4},
    {XKB_KEY_XF86Launch5, Qt::Key_Launch5},
    {XKB_KEY_XF86Launch6, Qt::Key_Launch6},
    {XKB_KEY_XF86Launch7, Qt::Key_Launch7},
    {XKB_KEY_XF86Launch8, Qt::Key_Launch8},
    {XKB_KEY_XF86Launch9, Qt::Key_Launch9},
    {XKB_KEY_XF86LaunchA, Qt::Key_LaunchA},
    {XKB_KEY_XF86LaunchB, Qt::Key_LaunchB},
    {XKB_KEY_XF86LaunchC, Qt::Key_LaunchC},
    {XKB_KEY_XF86LaunchD, Qt::Key_LaunchD},
    {XKB_KEY_XF86LaunchE, Qt::Key_LaunchE},
    {XKB_KEY_XF86LaunchF, Qt::Key_LaunchF},
    {XKB_KEY_XF86MonBrightnessUp, Qt::Key_MonBrightnessUp},
    {XKB_KEY_XF86MonBrightnessDown, Qt::Key_MonBrightnessDown},
    {XKB_KEY_XF86KbdLightOnOff, Qt::Key_KeyboardLightOnOff},
    {XKB_KEY_XF86KbdBrightnessUp, Qt::Key_KeyboardBrightnessUp},
    {XKB_KEY_XF86KbdBrightnessDown, Qt::Key_KeyboardBrightnessDown},
    {XKB_KEY_XF86PowerOff, Qt::Key_PowerOff},
    {XKB_KEY_XF86WakeUp, Qt::Key_WakeUp},
    {XKB_KEY_XF86Eject, Qt::Key_Eject},
    {XKB_KEY_XF86ScreenSaver, Qt::Key_ScreenSaver},
    {XKB_KEY_XF86WWW, Qt::Key_WWW},
    {XKB_KEY_XF86Memo, Qt::Key_Memo},
    {XKB_KEY_XF86LightBulb, Qt::Key_LightBulb},
    {XKB_KEY_XF86Shop, Qt::Key_Shop},
    {XKB_KEY_XF86History, Qt::Key_History},
    {XKB_KEY_XF86AddFavorite, Qt::Key_AddFavorite},
    {XKB_KEY_XF86HotLinks, Qt::Key_HotLinks},
    {XKB_KEY_XF86BrightnessAdjust, Qt::Key_BrightnessAdjust},
    {XKB_KEY_XF86Finance, Qt::Key_Finance},
    {XKB_KEY_XF86Community, Qt::Key_Community},
    {XKB_KEY_XF86AudioRewind, Qt::Key_AudioRewind},
    {XKB_KEY_XF86BackForward, Qt::Key_BackForward},
    {XKB_KEY_XF86ApplicationLeft, Qt::Key_ApplicationLeft},
    {XKB_KEY_XF86ApplicationRight, Qt::Key_ApplicationRight},
    {XKB_KEY_XF86Book, Qt::Key_Book},
    {XKB_KEY_XF86CD, Qt::Key_CD},
    {XKB_KEY_XF86ToDoList, Qt::Key_ToDoList},
    {XKB_KEY_XF86ClearGrab, Qt::Key_ClearGrab},
    {XKB_KEY_XF86Close, Qt::Key_Close},
    {XKB_KEY_XF86Copy, Qt::Key_Copy},
    {XKB_KEY_XF86Cut, Qt::Key_Cut},
    {XKB_KEY_XF86Display, Qt::Key_Display},
    {XKB_KEY_XF86DOS, Qt::Key_DOS},
    {XKB_KEY_XF86Documents, Qt::Key_Documents},
    {XKB_KEY_XF86Excel, Qt::Key_Excel},
    {XKB_KEY_XF86Explorer, Qt::Key_Explorer},
    {XKB_KEY_XF86Game, Qt::Key_Game},
    {XKB_KEY_XF86Go, Qt::Key_Go},
    {XKB_KEY_XF86iTouch, Qt::Key_iTouch},
    {XKB_KEY_XF86LogOff, Qt::Key_LogOff},
    {XKB_KEY_XF86Market, Qt::Key_Market},
    {XKB_KEY_XF86Meeting, Qt::Key_Meeting},
    {XKB_KEY_XF86MenuKB, Qt::Key_MenuKB},
    {XKB_KEY_XF86MenuPB, Qt::Key_MenuPB},
    {XKB_KEY_XF86MySites, Qt::Key_MySites},
    {XKB_KEY_XF86New, Qt::Key_New},
    {XKB_KEY_XF86News, Qt::Key_News},
    {XKB_KEY_XF86OfficeHome, Qt::Key_OfficeHome},
    {XKB_KEY_XF86Open, Qt::Key_Open},
    {XKB_KEY_XF86Option, Qt::Key_Option},
    {XKB_KEY_XF86Paste, Qt::Key_Paste},
    {XKB_KEY_XF86Phone, Qt::Key_Phone},
    {XKB_KEY_XF86Calendar, Qt::Key_Calendar},
    {XKB_KEY_XF86Reply, Qt::Key_Reply},
    {XKB_KEY_XF86Reload, Qt::Key_Reload},
    {XKB_KEY_XF86RotateWindows, Qt::Key_RotateWindows},
    {XKB_KEY_XF86RotationPB, Qt::Key_RotationPB},
    {XKB_KEY_XF86RotationKB, Qt::Key_RotationKB},
    {XKB_KEY_XF86Save, Qt::Key_Save},
    {XKB_KEY_XF86Send, Qt::Key_Send},
    {XKB_KEY_XF86Spell, Qt::Key_Spell},
    {XKB_KEY_XF86SplitScreen, Qt::Key_SplitScreen},
    {XKB_KEY_XF86Support, Qt::Key_Support},
    {XKB_KEY_XF86TaskPane, Qt::Key_TaskPane},
    {XKB_KEY_XF86Terminal, Qt::Key_Terminal},
    {XKB_KEY_XF86Tools, Qt::Key_Tools},
    {XKB_KEY_XF86Travel, Qt::Key_Travel},
    {XKB_KEY_XF86Video, Qt::Key_Video},
    {XKB_KEY_XF86Word, Qt::Key_Word},
    {XKB_KEY_XF86Xfer, Qt::Key_Xfer},
    {XKB_KEY_XF86ZoomIn, Qt::Key_ZoomIn},
    {XKB_KEY_XF86ZoomOut, Qt::Key_ZoomOut},
    {XKB_KEY_XF86Away, Qt::Key_Away},
    {XKB_KEY_XF86Messenger, Qt::Key_Messenger},
    {XKB_KEY_XF86WebCam, Qt::Key_WebCam},
    {XKB_KEY_XF86MailForward, Qt::Key_MailForward},
    {XKB_KEY_XF86Pictures, Qt::Key_Pictures},
    {XKB_KEY_XF86Music, Qt::Key_Music},
    {XKB_KEY_XF86Battery, Qt::Key_Battery},
    {XKB_KEY_XF86Bluetooth, Qt::Key_Bluetooth},
    {XKB_KEY_XF86WLAN, Qt::Key_WLAN},
    {XKB_KEY_XF86UWB, Qt::Key_UWB},
    {XKB_KEY_XF86AudioForward, Qt::Key_AudioForward},
    {XKB_KEY_XF86AudioRepeat, Qt::Key_AudioRepeat},
    {XKB_KEY_XF86AudioRandomPlay, Qt::Key_AudioRandomPlay},
    {XKB_KEY_XF86Subtitle, Qt::Key_Subtitle},
    {XKB_KEY_XF86AudioCycleTrack, Qt::Key_AudioCycleTrack},
    {XKB_KEY_XF86Time, Qt::Key_Time},
    {XKB_KEY_XF86Select, Qt::Key_Select},
    {XKB_KEY_XF86View, Qt::Key_View},
    {XKB_KEY_XF86TopMenu, Qt::Key_TopMenu},
    {XKB_KEY_XF86Red, Qt::Key_Red},
    {XKB_KEY_XF86Green, Qt::Key_Green},
    {XKB_KEY_XF86Yellow, Qt::Key_Yellow},
    {XKB_KEY_XF86Blue, Qt::Key_Blue},
    {XKB_KEY_XF86Suspend, Qt::Key_Suspend},
    {XKB_KEY_XF86Hibernate, Qt::Key_Hibernate},
    {XKB_KEY_XF86TouchpadToggle, Qt::Key_TouchpadToggle},
    {XKB_KEY_XF86TouchpadOn, Qt::Key_TouchpadOn},
    {XKB_KEY_XF86TouchpadOff, Qt::Key_TouchpadOff},
    {XKB_KEY_XF86AudioMicMute, Qt::Key_MicMute},
    {XKB_KEY_XF86PowerDown, Qt::Key_PowerDown},
    {XKB_KEY_XF86ContrastAdjust, Qt::Key_ContrastAdjust},
    {XKB_KEY_XF86Sleep, Qt::Key_Sleep},
    {XKB_KEY_XF86ChannelUp, Qt::Key_ChannelUp},
    {XKB_KEY_XF86ChannelDown, Qt::Key_ChannelDown},
    {XKB_KEY_XF86Info, Qt::Key_Info},
    {XKB_KEY_XF86CameraFocus, Qt::Key_CameraFocus},
    {XKB_KEY_XF86Keyboard, Qt::Key_Settings},
};

// The table is built on the first call and reused afterwards; a function-local static is
// initialised only once, even when threads race.
const std::unordered_map<std::uint32_t, int>& namedKeys() {
    static const std::unordered_map<std::uint32_t, int> table = [] {
        std::unordered_map<std::uint32_t, int> keys;
        // emplace leaves an existing entry alone, so if a keysym appears twice the first mapping
        // wins, and the runs below cannot override the list.
        for (const auto& [keysym, key] : kNamedKeys) keys.emplace(keysym, key);
        // F1 to F35 in one run.
        for (std::uint32_t i = 0; i < 35; ++i) keys.emplace(XKB_KEY_F1 + i, Qt::Key_F1 + static_cast<int>(i));
        // The dead keys, in the order of their keysyms.
        for (std::uint32_t keysym = XKB_KEY_dead_grave; keysym <= XKB_KEY_dead_currency; ++keysym)
            keys.emplace(keysym, Qt::Key_Dead_Grave + static_cast<int>(keysym - XKB_KEY_dead_grave));
        for (std::uint32_t keysym = XKB_KEY_dead_a; keysym <= XKB_KEY_dead_greek; ++keysym)
            keys.emplace(keysym, Qt::Key_Dead_a + static_cast<int>(keysym - XKB_KEY_dead_a));
        for (std::uint32_t keysym = XKB_KEY_dead_lowline; keysym <= XKB_KEY_dead_longsolidusoverlay; ++keysym)
            keys.emplace(keysym, Qt::Key_Dead_Lowline + static_cast<int>(keysym - XKB_KEY_dead_lowline));
        return keys;
    }();
    return table;
}

}  // namespace

// Table keys come first. Any other keysym is named by the character it types.
int qtKeyOf(std::uint32_t keysym) {
    const auto& named = namedKeys();
    if (const auto it = named.find(keysym); it != named.end()) return it->second;
    // A keysym with no text gives 0, which the test below rejects.
    const char32_t text = xkb_keysym_to_utf32(keysym);
    // No text, or a control character: nothing a shortcut can name.
    if (text < 0x20 || (text >= 0x7f && text < 0xa0)) return 0;
    // Letters are upper-cased because Qt names letter keys by capital letters; XKB_KEY_a (0x61)
    // gives 0x41, Qt::Key_A.
    return static_cast<int>(QChar::toUpper(text));
}

// Alt maps to Mod1 and Meta to Mod4. Other Qt modifiers, such as Keypad, add nothing to the mask.
unsigned modifierMask(Qt::KeyboardModifiers modifiers) {
    unsigned mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= ControlMask;
    if (modifiers & Qt::AltModifier) mask |= Mod1Mask;
    if (modifiers & Qt::ShiftModifier) mask |= ShiftMask;
    if (modifiers & Qt::MetaModifier) mask |= Mod4Mask;
    return mask;
}

namespace {
// Modifiers a shortcut holds: a level they choose is part of the chord.
constexpr unsigned kChordModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
}  // namespace

// Returns the first record for this keycode and group whose modifiers equal the state masked to
// the modifiers its key type looks at. For a type that looks at Shift, the state Shift|Control is
// masked to Shift and selects the Shift level. The returned pointer points into m_symbols and
// stays valid while this map lives.
const KeySymbol* KeyboardMap::chosen(unsigned keycode, int group, unsigned modifiers) const {
    const KeySymbol* first = nullptr;
    for (const KeySymbol& s : m_symbols) {
        if (s.keycode != keycode || s.group != group) continue;
        // An unmodified state masks to 0, which matches the level 0 record read adds with no
        // modifiers.
        if (s.modifiers == (modifiers & s.typeModifiers)) return &s;
        if (!first && s.level == 0) first = &s;
    }
    // No entry of the type matches: its first level.
    return first;
}

int KeyboardMap::keyOf(unsigned keycode, std::uint32_t keysym, unsigned state) const {
    // XkbGroupForCoreState takes the group from bits 13 and 14 of the state.
    const int group = XkbGroupForCoreState(state);
    // Only the eight core modifier bits are kept for level selection.
    const KeySymbol* symbol = chosen(keycode, group, state & 0xff);
    // If the pressed level was reached with chord modifiers only, the shortcut is named by the
    // key's first level instead. With Shift+1 giving exclam, the key is named Qt::Key_1 and Shift
    // stays part of the chord. A level that needs any other modifier keeps its own keysym, and so
    // does a keysym that disagrees with the map.
    if (symbol && symbol->keysym == keysym && symbol->level > 0 && !(symbol->modifiers & ~kChordModifiers)) {
        if (const KeySymbol* first = chosen(keycode, group, 0)) {
            // If the first level has no Qt name, the pressed keysym is used after all.
            if (const int key = qtKeyOf(first->keysym)) return key;
        }
    }
    return qtKeyOf(keysym);
}

// Lists every keycode and modifier state whose press keyOf would name key. The chord is tried with
// each combination of Caps Lock and Num Lock so the grab works whatever locks are on. The level 3
// modifier is added only for a keycode and group where no lock state made the key without it. An
// empty list means no key on the current layout produces it.
std::vector<KeyGrab> KeyboardMap::grabsFor(int key, Qt::KeyboardModifiers modifiers) const {
    std::vector<KeyGrab> grabs;
    if (key == 0) return grabs;
    const unsigned chord = modifierMask(modifiers);
    // LockMask is Caps Lock; both states with and without it are grabbed.
    std::vector<unsigned> locks = {0, LockMask};
    // m_numLock is 0 when no modifier carries Num_Lock, and then no Num Lock variants are tried.
    if (m_numLock != 0) locks.insert(locks.end(), {m_numLock, m_numLock | LockMask});
    for (auto block = m_symbols.begin(); block != m_symbols.end();) {
        const unsigned keycode = block->keycode;
        const int group = block->group;
        // Records for one keycode and group are adjacent, because read adds them in that order;
        // block jumps to the start of the next run.
        block = std::find_if(block, m_symbols.end(),
                             [&](const KeySymbol& s) { return s.keycode != keycode || s.group != group; });
        // AltGr only where the chord alone does not make the key.
        for (unsigned level3 : {0u, m_level3}) {
            bool made = false;
            for (unsigned lock : locks) {
                const unsigned held = chord | level3 | lock;
                const KeySymbol* symbol = chosen(keycode, group, held);
                // The group is placed in bits 13 and 14 so keyOf reads it back; group 1 adds
                // 0x2000.
                if (!symbol || keyOf(keycode, symbol->keysym, held | (static_cast<unsigned>(group) << 13)) != key)
                    continue;
                made = true;
                const KeyGrab grab{keycode, held};
                // A grab holds only the keycode and state, so several groups of the same keycode
                // can produce the same pair; it is kept once.
                if (std::find(grabs.begin(), grabs.end(), grab) == grabs.end()) grabs.push_back(grab);
            }
            // With m_level3 at 0 the second pass would repeat the first with the same state, so it
            // is skipped.
            if (made || m_level3 == 0) break;
        }
    }
    return grabs;
}

// Fetches the key types and symbols of the core keyboard. If that fails, the map has no symbols
// but still keeps the Num Lock and level 3 masks.
KeyboardMap KeyboardMap::read(Display* display) {
    std::vector<KeySymbol> symbols;
    // Each call gives the modifier bits the keysym's key sets, or 0 when no modifier is bound to
    // it.
    const unsigned numLock = XkbKeysymToModifiers(display, XKB_KEY_Num_Lock);
    const unsigned level3 = XkbKeysymToModifiers(display, XKB_KEY_ISO_Level3_Shift);
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) return KeyboardMap(std::move(symbols), numLock, level3);
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
        const int groups = XkbKeyNumGroups(xkb, keycode);
        for (int group = 0; group < groups; ++group) {
            const XkbKeyTypePtr type = XkbKeyKeyType(xkb, keycode, group);
            // Levels are capped by the group's width so XkbKeySymEntry stays inside this key's
            // symbols.
            const int levels = std::min<int>(type->num_levels, XkbKeyGroupsWidth(xkb, keycode));
            for (int level = 0; level < levels; ++level) {
                const auto keysym = static_cast<std::uint32_t>(XkbKeySymEntry(xkb, keycode, level, group));
                // Empty levels get no record, so chosen falls back to level 0 for the states that
                // would pick them.
                if (keysym == NoSymbol) continue;
                const auto add = [&](unsigned modifiers) {
                    symbols.push_back(
                        {static_cast<unsigned>(keycode), group, level, keysym, modifiers, type->mods.mask});
                };
                // Level 0 gets a record with no modifiers, so it matches an unmodified state.
                if (level == 0) add(0);
                // Each active map entry for this level adds its own record, so a level reached by
                // Shift and by Lock gets two.
                for (int i = 0; i < type->map_count; ++i) {
                    const XkbKTMapEntryRec& entry = type->map[i];
                    // Entries whose modifier mask is 0 add nothing, so only level 0 answers to no
                    // modifiers.
                    if (entry.active && entry.level == level && entry.mods.mask != 0) add(entry.mods.mask);
                }
            }
        }
    }
    // True frees the whole description returned by XkbGetMap.
    XkbFreeKeyboard(xkb, 0, True);
    return KeyboardMap(std::move(symbols), numLock, level3);
}

}  // namespace Parvelle::X11
