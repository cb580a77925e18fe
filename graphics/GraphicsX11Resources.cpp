#include "graphics/GraphicsX11Resources.h"

namespace
{
struct Registered
{
    const EmbeddedResource* table = nullptr;
    int count = 0;
};

// A few tables per binary at most; filled by static constructors, before any editor runs.
constexpr int kMaxTables = 8;
Registered tables[kMaxTables];
int tableCount = 0;
} // namespace

void RegisterEmbeddedResources(const EmbeddedResource* table, int count)
{
    if (!table || count <= 0 || tableCount >= kMaxTables)
        return;
    tables[tableCount++] = Registered{table, count};
}

const EmbeddedResource* FindEmbeddedResource(int id)
{
    for (int t = tableCount - 1; t >= 0; --t)
        for (int i = 0; i < tables[t].count; ++i)
            if (tables[t].table[i].id == id)
                return &tables[t].table[i];
    return nullptr;
}
