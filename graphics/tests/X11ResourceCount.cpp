/*
 * Asks the X server, through the X-Resource extension, how many windows, pixmaps and graphics
 * contexts all its clients hold, and how many clients there are. CountResources interns the three
 * type atoms, lists the clients, then adds up each client's per-type counts by matching atoms, and
 * frees each list Xlib returned.
 */
#include "graphics/tests/X11ResourceCount.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

bool HasXResource(Display* display)
{
    int base = 0, error = 0, major = 0, minor = 0;
    // Both the extension query and the version request must succeed for the extension to count as
    // present.
    return XResQueryExtension(display, &base, &error) && XResQueryVersion(display, &major, &minor);
}

ServerResources CountResources(Display* display)
{
    XSync(display, False);
    ServerResources total;
    const Atom window = XInternAtom(display, "WINDOW", False);
    const Atom pixmap = XInternAtom(display, "PIXMAP", False);
    const Atom gc = XInternAtom(display, "GC", False);
    int count = 0;
    XResClient* clients = nullptr;
    // When the client list cannot be read, every field of the result stays zero.
    if (!XResQueryClients(display, &count, &clients))
        return total;
    total.clients = count;
    for (int i = 0; i < count; ++i)
    {
        int types = 0;
        XResType* kinds = nullptr;
        // A client whose resources cannot be queried adds nothing to the three totals but is still
        // counted in clients.
        if (!XResQueryClientResources(display, clients[i].resource_base, &types, &kinds))
            continue;
        for (int t = 0; t < types; ++t)
        {
            if (kinds[t].resource_type == window)
                total.windows += kinds[t].count;
            else if (kinds[t].resource_type == pixmap)
                total.pixmaps += kinds[t].count;
            else if (kinds[t].resource_type == gc)
                total.gcs += kinds[t].count;
        }
        XFree(kinds);
    }
    XFree(clients);
    return total;
}
