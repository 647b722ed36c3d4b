// Anchors the precompiled headers.
