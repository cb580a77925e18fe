#pragma once
// Counts the X server's windows, pixmaps, graphics contexts and clients through the
// X-Resource extension, so that tests can check that an editor leaves none behind.

struct _XDisplay;

// Windows, pixmaps and graphics contexts of every client of the server, and the clients.
struct ServerResources
{
    long windows = 0;
    long pixmaps = 0;
    long gcs = 0;
    int clients = 0;
    bool operator==(const ServerResources&) const = default;
};

// Whether the server offers the X-Resource extension.
bool HasXResource(_XDisplay* display);
// Syncs display first, so that its own requests are counted.
ServerResources CountResources(_XDisplay* display);
