// The page's functions that the web host calls (host_imports.js). Those
// marked "waits" give the browser its turn: the program is suspended in
// them until the page wakes it (the build lists them for Asyncify).
#pragma once

#include <cstdint>

extern "C" {

// Where the page writes what its event handlers saw (WebHost::Signals),
// and the host that zebo_picture_text reads the picture through.
void zebo_page_attach(volatile std::uint32_t* signals, const void* host);
void zebo_page_open_display();
// A frame of 320 x 200 RGBA pixels for the canvas.
void zebo_page_draw(const std::uint32_t* rgba);
void zebo_page_close_display();
// Copies up to capacity queued key words (character | scan << 8), those
// queued before the next pointer event, and says how many; clears the
// keys-queued signal once the queue is empty.
int zebo_page_take_keys(std::uint16_t* words, int capacity);
// Copies up to capacity queued pointer events, those queued before the next
// key word, five numbers each, and says how many; clears the pointer-queued
// signal once the queue is empty. The numbers: the kind, then
//   0 down: the action (0 paint, 1 erase, 2 pick), x, y;
//   1 move: 0, x, y;
//   2 wheel: 0, the notches (away from the user, negative towards), 0;
//   3 a finger down, 4 a finger moved: the finger, x, y;
//   5 a finger up, 6 a finger the browser took for itself: the finger, 0, 0;
// and the event's time (performance.now(), ms). x and y are a screen
// pixel, -1 off the screen.
int zebo_page_take_pointer(double* events, int capacity);
// The program waits for a key in this wait (host::pointer::Wait, as a
// number): said when that changed since the last time.
void zebo_page_waiting(int wait);
// Waits: until a key, a pointer event or a break request comes, or limit_ms have passed
// (-1: no limit).
void zebo_page_wait(int limit_ms);
// Waits: for the browser to run its other tasks once.
void zebo_page_yield();
// Waits: until files changed since the last time are written back to the
// browser's storage (at once when none did).
void zebo_page_sync_files();
// Waits: until the user asks to run the program again (then says 1), or
// the page asks for a PNG (then 0: zebo_page_take_png_request).
int zebo_page_await_run_again();
// The files panel's Download PNG: copies the path (UTF-8) of the file that
// the page asks a PNG of, and its scale, and forgets them; says the path's
// length, or -1 when none was asked for (or it does not fit).
int zebo_page_take_png_request(char* path, int capacity, int* scale);
// The PNG asked for, or (png empty) why there is none.
void zebo_page_png_made(const char* png, int length, const char* failure, int failureLength);
// Copies the path (UTF-8) that the files panel's Open asks the next run to
// open, and forgets it; says its length, or -1 when none was asked for (or
// it does not fit).
int zebo_page_take_start_file(char* path, int capacity);
// Waits: until the browser's DecompressionStream has inflated the zlib
// stream, up to most bytes of what it inflates to; says how many bytes it
// holds then (fewer than most when the stream ended sooner), or -1 when the
// stream is broken before most.
int zebo_page_inflate(const std::uint8_t* stream, int length, int most);
// Waits: until the browser's CompressionStream has made a zlib stream of
// the data; says its length, or -1 when it could not.
int zebo_page_deflate(const std::uint8_t* data, int length);
// Copies the bytes that the last inflate or deflate holds, and forgets them.
void zebo_page_take_zlib(std::uint8_t* out);
// UTF-8 text for the page's lines.
void zebo_page_console(const char* text, int length);
void zebo_page_diagnostic(const char* text, int length);
void zebo_page_bell();
void zebo_page_picture_status(const char* fileName, int length, int unsaved);
}
