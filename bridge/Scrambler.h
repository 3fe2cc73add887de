#ifndef LYROPEN3D_SCRAMBLER_H
#define LYROPEN3D_SCRAMBLER_H

// Names handed to JNI are kept in the library as scrambled lower-case letters
// and turned back into plain text right before the call that needs them.
// Every routine returns its own static 200-byte buffer, overwritten by the
// routine's next call; the four decoders exist so that one lookup can hold
// several decoded names at once.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Letter for a value 0..25 ('z' down to 'a').
char get16(int value);

// Scrambled form of the first 99 bytes of text (2 letters per byte).
char* ecode(const char* text);

// Plain text of a scrambled string; at most its first 199 bytes are kept.
char* decode(const char* scrambled);
char* decode2(const char* scrambled);
char* decode3(const char* scrambled);
char* decode4(const char* scrambled);

// Developer aid: appends to the debug file "/sdcard/lyr/open3d.txt".
int msg_Dbg(const char* data, size_t length);
int outecode(const char* text);

#ifdef __cplusplus
}
#endif

#endif // LYROPEN3D_SCRAMBLER_H
