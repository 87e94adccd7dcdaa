/*
 * Linked into the sanitizer build of every test: dlclose does nothing, so the GL driver and the
 * X libraries that GLFW loads stay mapped until the process ends. LeakSanitizer can then name the
 * module of each system leak (an unloaded one shows as "<unknown module>") and the suppression
 * file can match it, while a leak from our own code is still reported.
 */
int dlclose(void* handle);

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
