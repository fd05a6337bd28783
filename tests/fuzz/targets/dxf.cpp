// DXF files: read into a drawing, every entity of model space measured, the
// drawing saved and rendered.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "cad/cad.h"

QB_FUZZ_TARGET(dxf) {
    const std::filesystem::path file = fuzz::writeInput(fuzz::scratchFolder() / "input.dxf", data, size);
    cad::host().reset();
    {
        cad::Database database(true, true);
        database.readDxf(file.string());
        cad::BlockTableRecord* modelSpace = nullptr;
        if (database.openAs(database.modelSpaceId(), cad::OpenMode::Read, modelSpace) == cad::Status::Ok) {
            const std::vector<cad::ObjectId> ids = modelSpace->entityIds();
            modelSpace->close();
            for (const cad::ObjectId& id : ids) {
                cad::Entity* entity = nullptr;
                if (database.openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
                cad::Extents3d box;
                entity->geomExtents(box);
                entity->close();
            }
        }
        database.saveDxf((fuzz::scratchFolder() / "saved.dxf").string());
        database.renderPng((fuzz::scratchFolder() / "picture.png").string(), 48, 32);
    }
    cad::host().reset();
    return 0;
}
