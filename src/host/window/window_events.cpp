// Reading SDL's events: key presses and text go to the key translator,
// window changes to the display, a closed window to the close request.
// SDL reports a key press and the text it makes as two events in a row,
// which is what lets the translator pair them.
#include "host/window/window_display.h"
#include "host/window/window_host.h"

#include <SDL.h>
#include <poll.h>

namespace host::window {
namespace {

// The PC key at the position of an SDL scancode. Keys that a PC keyboard
// lacks give nothing (their text, if any, still comes through).
std::optional<PcKey> pcKeyOfScancode(SDL_Scancode scancode) {
    using K = PcKey;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        static constexpr K letters[] = {K::a, K::b, K::c, K::d, K::e, K::f, K::g, K::h, K::i,
                                        K::j, K::k, K::l, K::m, K::n, K::o, K::p, K::q, K::r,
                                        K::s, K::t, K::u, K::v, K::w, K::x, K::y, K::z};
        return letters[scancode - SDL_SCANCODE_A];
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        static constexpr K digits[] = {K::digit1, K::digit2, K::digit3, K::digit4, K::digit5,
                                       K::digit6, K::digit7, K::digit8, K::digit9, K::digit0};
        return digits[scancode - SDL_SCANCODE_1];
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        static constexpr K functions[] = {K::f1, K::f2, K::f3, K::f4,  K::f5,  K::f6,
                                          K::f7, K::f8, K::f9, K::f10, K::f11, K::f12};
        return functions[scancode - SDL_SCANCODE_F1];
    }
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
        return K::escape;
    case SDL_SCANCODE_GRAVE:
        return K::backquote;
    case SDL_SCANCODE_MINUS:
        return K::minus;
    case SDL_SCANCODE_EQUALS:
        return K::equals;
    case SDL_SCANCODE_BACKSPACE:
        return K::backspace;
    case SDL_SCANCODE_TAB:
        return K::tab;
    case SDL_SCANCODE_LEFTBRACKET:
        return K::leftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return K::rightBracket;
    case SDL_SCANCODE_BACKSLASH:
        return K::backslash;
    case SDL_SCANCODE_NONUSHASH:
        return K::backslash;  // the same place on ISO keyboards
    case SDL_SCANCODE_SEMICOLON:
        return K::semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return K::apostrophe;
    case SDL_SCANCODE_RETURN:
        return K::enter;
    case SDL_SCANCODE_COMMA:
        return K::comma;
    case SDL_SCANCODE_PERIOD:
        return K::period;
    case SDL_SCANCODE_SLASH:
        return K::slash;
    case SDL_SCANCODE_SPACE:
        return K::space;
    case SDL_SCANCODE_INSERT:
        return K::insert;
    case SDL_SCANCODE_DELETE:
        return K::del;
    case SDL_SCANCODE_HOME:
        return K::home;
    case SDL_SCANCODE_END:
        return K::end;
    case SDL_SCANCODE_PAGEUP:
        return K::pageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return K::pageDown;
    case SDL_SCANCODE_UP:
        return K::up;
    case SDL_SCANCODE_DOWN:
        return K::down;
    case SDL_SCANCODE_LEFT:
        return K::left;
    case SDL_SCANCODE_RIGHT:
        return K::right;
    case SDL_SCANCODE_PRINTSCREEN:
        return K::printScreen;
    case SDL_SCANCODE_SCROLLLOCK:
        return K::scrollLock;
    case SDL_SCANCODE_PAUSE:
        return K::pause;
    case SDL_SCANCODE_KP_7:
        return K::kpHome;
    case SDL_SCANCODE_KP_8:
        return K::kpUp;
    case SDL_SCANCODE_KP_9:
        return K::kpPageUp;
    case SDL_SCANCODE_KP_4:
        return K::kpLeft;
    case SDL_SCANCODE_KP_5:
        return K::kpCentre;
    case SDL_SCANCODE_KP_6:
        return K::kpRight;
    case SDL_SCANCODE_KP_1:
        return K::kpEnd;
    case SDL_SCANCODE_KP_2:
        return K::kpDown;
    case SDL_SCANCODE_KP_3:
        return K::kpPageDown;
    case SDL_SCANCODE_KP_0:
        return K::kpInsert;
    case SDL_SCANCODE_KP_PERIOD:
        return K::kpDelete;
    case SDL_SCANCODE_KP_DIVIDE:
        return K::kpDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
        return K::kpMultiply;
    case SDL_SCANCODE_KP_MINUS:
        return K::kpMinus;
    case SDL_SCANCODE_KP_PLUS:
        return K::kpPlus;
    case SDL_SCANCODE_KP_ENTER:
        return K::kpEnter;
    default:
        return std::nullopt;
    }
}

KeyPress keyPressOf(const SDL_KeyboardEvent& key) {
    const SDL_Keysym& keysym = key.keysym;
    KeyPress press;
    press.key = pcKeyOfScancode(keysym.scancode);
    // SDL names a character key by the Unicode character of its legend.
    const SDL_Keycode symbol = keysym.sym;
    if ((symbol & SDLK_SCANCODE_MASK) == 0 && symbol >= 32 && symbol != 127) {
        press.legend = static_cast<char32_t>(symbol);
    }
    const Uint16 mod = keysym.mod;
    press.modifiers.shift = (mod & KMOD_SHIFT) != 0;
    press.modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    press.modifiers.alt = (mod & KMOD_ALT) != 0;
    press.rightAltOnly = (mod & KMOD_RALT) != 0 && (mod & KMOD_LALT) == 0;
    press.numLock = (mod & KMOD_NUM) != 0;
    press.repeat = key.repeat != 0;
    return press;
}

// Waits up to wait_ms for SDL's next event, once SDL has taken everything
// the display server sent. On X11 the wait is on the window's connection
// and on the signals, not in SDL (window_connection.h says why); anything
// the server sends then wakes it, and SDL makes events of what it reads.
int waitForEvent(SDL_Event& event, int wait_ms, int connection, int signals) {
    if (connection < 0) {
        return SDL_WaitEventTimeout(&event, wait_ms);
    }
    pollfd watched[] = {{connection, POLLIN, 0}, {signals, POLLIN, 0}};
    poll(watched, 2, wait_ms);
    return SDL_PollEvent(&event);
}

}  // namespace

void WindowHost::takeEvents(int wait_ms) {
    if (!video_.ready()) {
        return;
    }
    SDL_Event event;
    int have = SDL_PollEvent(&event);
    // A display that went away has nothing more to say, and its dead
    // connection would wake the wait at once, again and again.
    if (have == 0 && wait_ms > 0 && !displayLost()) {
        const int connection = display_ ? display_->connection() : -1;
        have = waitForEvent(event, wait_ms, connection, signals_.descriptor());
    }
    while (have != 0) {
        switch (event.type) {
        case SDL_KEYDOWN:
            // Where the work for a key starts: the key latency benchmark
            // times from here to the next present.
            if (trace_) {
                trace("key", "down");
            }
            // F1 alone does nothing in the editor or at the prompt, so the
            // window takes it for its help.
            if (event.key.keysym.scancode == SDL_SCANCODE_F1 &&
                (event.key.keysym.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT)) == 0 &&
                helpTakesF1()) {
                translator_.settle();
                if (event.key.repeat == 0) {
                    toggleHelp();
                }
                break;
            }
            runCommand(translator_.keyDown(keyPressOf(event.key)));
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A finger's own events speak for it, not the mouse SDL makes
            // of them.
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                translator_.settle();
                pointerPressed(event.button.button, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                pointerMoved(static_cast<int>(event.motion.state), event.motion.x, event.motion.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                pointerReleased(event.button.button);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                translator_.settle();
                const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                                    : event.wheel.y;
                wheelTurned(notches, event.wheel.mouseX, event.wheel.mouseY);
            }
            break;
        case SDL_FINGERDOWN:
            translator_.settle();
            fingerDown(event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
            break;
        case SDL_FINGERMOTION:
            fingerMoved(event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
            break;
        case SDL_FINGERUP:
            fingerUp(event.tfinger.fingerId);
            break;
        case SDL_KEYUP:
            if (event.key.keysym.scancode == SDL_SCANCODE_LALT ||
                event.key.keysym.scancode == SDL_SCANCODE_RALT) {
                translator_.altReleased();
            } else {
                translator_.settle();
            }
            break;
        case SDL_TEXTINPUT:
            if (translator_.text(event.text.text) > 0) {
                bell();
            }
            break;
        case SDL_SYSWMEVENT:
            // Not a pause between a key and its text: only the display's
            // fate is looked at.
            if (display_) {
                display_->look(event.syswm.msg);
            }
            break;
        case SDL_WINDOWEVENT:
            translator_.settle();
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                translator_.reset();
                // A button released elsewhere would never end the stroke.
                strokeButton_ = 0;
                touch_.reset();
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                if (display_) {
                    display_->damaged();
                }
                break;
            default:
                break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            if (display_) {
                display_->damaged();
            }
            break;
        case SDL_QUIT:
            translator_.settle();
            closePending_ = true;
            break;
        default:
            break;
        }
        have = SDL_PollEvent(&event);
    }
    translator_.settle();
}

}  // namespace host::window
