#pragma once
// How the process holds its memory.

namespace vx {

// A large block (a megabyte or more: an answer of a server, the text that
// shows it) is taken from the system on its own and given back as soon as
// it is freed. The C library would otherwise, after freeing one such block,
// serve the next ones of up to 32 MB from its heap, where a block that grows
// leaves its former copy behind and a freed one stays with the process.
// Called once, first thing, by the program.
void giveLargeBlocksBack();

}  // namespace vx
