// The four file functions the host and every plug-in carry (each plug-in its own hidden copy).
#ifndef ZOETRA_FILTER_FUNCTIONS_H
#define ZOETRA_FILTER_FUNCTIONS_H

#include <stdint.h>

// Moves the file position (whence 0 start, 1 current, 2 end). Returns the new position, or -1,
// and stores the same value through newPosition.
int32_t DosSetFilePtr(int fd, int32_t offset, int32_t whence, uint32_t* newPosition);

// Reads up to count bytes. *done gets the bytes read (0 at end of file, 0xFFFFFFFF on failure);
// the result is 0, or the system error number when the read failed. Short reads are not errors.
int32_t DosRead(int fd, void* buffer, uint32_t count, uint32_t* done);

// Writes all count bytes, going on after short writes. *done and the result as for DosRead.
int32_t DosWrite(int fd, const void* buffer, uint32_t count, uint32_t* done);

// Closes the descriptor; the result of close().
int32_t DosClose(int fd);

#endif
