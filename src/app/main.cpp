#include "app/App.h"

int main(int argc, char** argv) {
    halvory::App app;
    return app.Run(argc, argv);
}
