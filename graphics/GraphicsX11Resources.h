#pragma once
// Files embedded in a library at build time (the editor's PNG artwork on Linux, where a
// shared object has no resource section): a table of id, bytes and size that the
// generated source of each binary registers while the binary loads, and the editor looks
// up by resource id. [registration: while the library loads; lookup: any thread after]

#include <cstddef>

struct EmbeddedResource
{
    int id;
    const unsigned char* data;
    std::size_t size;
};

// Makes count entries of table (static storage, borrowed for good) findable. Later
// registrations of an id take precedence.
void RegisterEmbeddedResources(const EmbeddedResource* table, int count);

// The resource with id, or none.
const EmbeddedResource* FindEmbeddedResource(int id);
