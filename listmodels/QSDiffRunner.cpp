/*
 * Compares row lists with a fresh algorithm object for each call and replays the resulting patches
 * on a patchable list. A patch gives its positions in the list as the patches before it left it,
 * so a replay must keep their order and leave none out.
 */
#include "QSDiffRunner.h"

#include "QSDiffRunnerAlgo.h"

QList<QSPatch> QSDiffRunner::compare(const QVariantList &from, const QVariantList &to)
{
    QSDiffRunnerAlgo algo;
    algo.setKeyField(m_keyField);
    return algo.compare(from, to);
}

bool QSDiffRunner::patch(QSPatchable *patchable, const QList<QSPatch> &patches) const
{
    for (const QSPatch &patch : patches)
    {
        switch (patch.type())
        {
        case QSPatch::Insert:
            patchable->insert(patch.from(), patch.data());
            break;
        case QSPatch::Remove:
            patchable->remove(patch.from(), patch.count());
            break;
        case QSPatch::Move:
            patchable->move(patch.from(), patch.to(), patch.count());
            break;
        case QSPatch::Update:
        {
            // The changed fields travel as one map, the first entry of the data.
            const QVariantList data = patch.data();
            patchable->set(patch.from(), data.isEmpty() ? QVariantMap() : data.first().toMap());
            break;
        }
        case QSPatch::Null:
            break;
        }
    }
    return true;
}
