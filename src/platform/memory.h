#pragma once
// Handing memory the program has freed back to the system.
//
//   build_something_big_and_temporary();
//   release_free_memory();  // resident memory drops to what is still in use
namespace bw {

// The C library keeps freed blocks for later allocations; after a large,
// passing peak (building and uploading the font atlas) that would stay
// resident for the program's life.
void release_free_memory();

}  // namespace bw
