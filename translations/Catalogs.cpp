// Gives the library of compiled catalogs a source of its own; the catalogs under ":/i18n/"
// are linked in and registered with every program that links kavex_i18n.
int kavexCatalogsLinked() {
    return 1;
}
