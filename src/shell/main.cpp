#include "app.h"

int main(int argc, char** argv) {
    return velqo::CVelqoApp().run(argc, argv);
}
