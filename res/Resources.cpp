// Gives the resource library a source of its own; the embedded files under ":/res/" are
// linked in and registered with every program that links kavex_res.
int kavexResourcesLinked() {
    return 1;
}
